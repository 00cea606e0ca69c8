// The packet buffer's text forms and variable-length fields. Every binary access is kept inside the
// caller's array: one that would leave it is refused and marked, so a packet that lies about its
// length can never be read past its end.
#include "source/common/core/packetbuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
void PutBigEndian(uint8_t* out, uint32_t value, int32_t size) {
    for (int32_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}
uint32_t GetBigEndian(const uint8_t* in, int32_t size) {
    uint32_t value = 0;
    for (int32_t i = 0; i < size; ++i) value = (value << 8) | in[i];
    return value;
}
}  // namespace

void cPacketBuffer::AppendText(const char* format, ...) {
    if (!mData || mPosition >= mCapacity) return;
    va_list args;
    va_start(args, format);
    int32_t room = mCapacity - mPosition;
    int written = std::vsnprintf(reinterpret_cast<char*>(mData) + mPosition, static_cast<size_t>(room), format, args);
    va_end(args);
    if (written < 0) return;
    // A cut field leaves the buffer full, so the text dump can report that it overflowed.
    mPosition = written >= room ? mCapacity : mPosition + written;
}

int32_t cPacketBuffer::TextInt(const char* name, int32_t value) {
    if (mMode == MODE_TEXT) AppendText("%s=%d ", name, value);
    return 0;
}

int32_t cPacketBuffer::TextChar(const char* name, uint8_t byte) {
    if (mMode == MODE_TEXT) AppendText("%s=%d(%c) ", name, byte, byte ? 'T' : 'F');
    return 0;
}

// Floats of a field printed as one "name=x,y,z ".
int32_t cPacketBuffer::TextFloats(const char* name, const float* values, int32_t count) {
    if (mMode != MODE_TEXT) return 0;
    AppendText("%s=", name);
    for (int32_t i = 0; i < count; ++i) AppendText(i + 1 < count ? "%3.2f," : "%3.2f ", static_cast<double>(values[i]));
    return 0;
}

int32_t cPacketBuffer::TextBytes(const char* name, int32_t count) {
    if (mMode == MODE_TEXT) AppendText("%s=%d bytes ", name, count);
    return 0;
}

int32_t cPacketBuffer::WriteBits(const char* name, const bool* values, int32_t count, int32_t position) {
    uint8_t byte = 0;
    for (int32_t i = 0; i < count && i < 8; ++i) {
        if (values && values[i]) byte = static_cast<uint8_t>(byte | (1u << i));
    }
    if (mMode == MODE_TEXT) {
        AppendText("%s=%d ", name, byte);
        return 0;
    }
    return WriteSmall(name, byte, position);
}

int32_t cPacketBuffer::WriteString(const char* name, const char* text, int32_t capacity, bool wide, int32_t position) {
    if (!text) text = "";
    // A field's text is read only within its capacity: a name that fills its buffer to the end has no
    // terminator inside it.
    const size_t bound = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    if (mMode == MODE_TEXT) {
        AppendText("%s=%.*s ", name, static_cast<int>(strnlen(text, bound)), text);
        return 0;
    }
    if (mMode != MODE_BINARY || capacity <= 0) return 0;
    int32_t length = static_cast<int32_t>(strnlen(text, bound));
    int32_t maxCharacters = wide ? capacity / 2 - 1 : capacity - 1;
    if (maxCharacters < 0) maxCharacters = 0;
    if (length > maxCharacters) length = maxCharacters;
    int32_t unit = wide ? 2 : 1;
    int32_t size = (length + 1) * unit;
    uint8_t* out = Claim(size, position);
    if (out == nullptr) return 0;
    // Narrow text is its bytes as they are: copied whole, for the texts that fill most of a message.
    if (!wide) {
        CopyFieldBytes(out, text, static_cast<size_t>(length));
        out[length] = 0;
        return size;
    }
    for (int32_t i = 0; i < length; ++i) {
        // Wide units carry the character sign-extended from 8 bits.
        int32_t character = static_cast<int8_t>(text[i]);
        PutBigEndian(out + i * unit, static_cast<uint32_t>(character) & (wide ? 0xFFFFu : 0xFFu), unit);
    }
    PutBigEndian(out + length * unit, 0, unit);
    return size;
}

int32_t cPacketBuffer::WriteText(const char* name, const char* text, int32_t position) {
    if (!text) text = "";
    return WriteString(name, text, static_cast<int32_t>(std::strlen(text)) + 1, false, position);
}

uint8_t cPacketBuffer::ReadBits(bool* outputs[], int32_t count, int32_t position) {
    uint8_t byte = ReadByte(position);
    for (int32_t i = 0; i < count && i < 8; ++i) {
        if (outputs && outputs[i]) *outputs[i] = ((byte >> i) & 1u) != 0;
    }
    return byte;
}

bool cPacketBuffer::ReadString(char* output, int32_t capacity, bool wide, int32_t position) {
    if (!output || capacity <= 0) return false;
    int32_t unit = wide ? 2 : 1;
    int64_t cursor = position == -1 ? mPosition : position;
    int32_t copied = 0;
    bool terminated = false;
    // Narrow text in range is found with one search for its terminator and copied whole; the loop
    // below gives the same result a byte at a time.
    if (!wide && mData && cursor >= 0 && cursor < mCapacity) {
        const int64_t available = mCapacity - cursor;
        const int64_t examined = available < capacity ? available : capacity;
        const uint8_t* from = mData + cursor;
        const void* zero = std::memchr(from, 0, static_cast<size_t>(examined));
        if (zero != nullptr) {
            copied = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - from);
            terminated = true;
            cursor += copied + 1;
        } else if (examined == capacity) {
            // Cut after capacity - 1 characters; the unit after them is read and dropped.
            copied = capacity - 1;
            cursor += capacity;
        } else {
            copied = static_cast<int32_t>(available);
            mOverrun = true;
            cursor = mCapacity;
        }
        CopyFieldBytes(output, from, static_cast<size_t>(copied));
        output[copied] = '\0';
        if (position == -1) mPosition = static_cast<int32_t>(cursor);
        return terminated;
    }
    // The field ends at its terminator, or after capacity - 1 characters and the unit that follows
    // them, as the writer bounded it.
    for (;;) {
        if (!mData || cursor < 0 || cursor + unit > mCapacity) {
            mOverrun = true;
            cursor = mCapacity;
            break;
        }
        uint32_t value = static_cast<uint32_t>(GetBigEndian(mData + cursor, unit));
        cursor += unit;
        if (value == 0) {
            terminated = true;
            break;
        }
        if (copied >= capacity - 1) break;
        output[copied++] = static_cast<char>(value & 0xFF);
    }
    output[copied] = '\0';
    if (position == -1) mPosition = static_cast<int32_t>(cursor);
    return terminated;
}

bool cPacketBuffer::ReadText(char* output, int32_t outputCapacity, int32_t position) {
    int64_t cursor = position == -1 ? mPosition : position;
    int32_t copied = 0;
    bool terminated = false;
    while (mData && cursor >= 0 && cursor < mCapacity) {
        uint8_t value = mData[cursor++];
        if (value == 0) {
            terminated = true;
            break;
        }
        if (output && copied < outputCapacity - 1) output[copied++] = static_cast<char>(value);
    }
    if (output && outputCapacity > 0) output[copied] = '\0';
    if (!terminated) {
        mOverrun = true;
        cursor = mCapacity;
    }
    if (position == -1) mPosition = static_cast<int32_t>(cursor);
    return terminated;
}
