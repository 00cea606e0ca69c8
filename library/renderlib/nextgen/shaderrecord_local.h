// The reader of the shader archives' records: a moving position over one entry's bytes, where every
// count and length is checked against what the entry still holds (in 64-bit arithmetic) before anything
// is read or allocated. After the first failed read every further read fails too.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/systemlib/common/memory.h"

class cShaderRecordReader {
public:
    cShaderRecordReader(const uint8_t* data, uint64_t size) : mData(data), mSize(data ? size : 0) {}

    uint64_t Remaining() const { return mFailed ? 0 : mSize - mPosition; }
    const uint8_t* Here() const { return mData + mPosition; }

    bool Skip(uint64_t bytes) {
        if (bytes > Remaining()) return Fail();
        mPosition += bytes;
        return true;
    }
    bool U8(uint8_t* value) {
        if (Remaining() < 1) return Fail();
        *value = mData[mPosition++];
        return true;
    }
    bool U32(uint32_t* value) {
        if (Remaining() < 4) return Fail();
        const uint8_t* bytes = mData + mPosition;
        *value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        mPosition += 4;
        return true;
    }
    // To the next multiple of 4 from the entry's start (entries start on a 4-byte boundary). Padding
    // past the end of the entry is no failure: the record may end there.
    bool Pad() {
        if (mFailed) return false;
        const uint64_t padded = (mPosition + 3) & ~uint64_t{3};
        mPosition = padded < mSize ? padded : mSize;
        return true;
    }
    // A 32-bit length L and L bytes of text; at most capacity - 1 characters are kept, terminated.
    bool String(char* text, uint32_t capacity) {
        uint32_t length = 0;
        if (!U32(&length) || length > Remaining()) return Fail();
        const uint32_t kept = length < capacity - 1 ? length : capacity - 1;
        std::memcpy(text, Here(), kept);
        text[kept] = '\0';
        mPosition += length;
        return true;
    }
    // A count whose items take at least itemBytes each: refused when the entry cannot hold that many.
    bool Count(uint32_t* count, uint64_t itemBytes) {
        if (!U32(count)) return false;
        if (static_cast<uint64_t>(*count) * itemBytes > Remaining()) return Fail();
        return true;
    }
    bool Fail() {
        mFailed = true;
        return false;
    }

private:
    const uint8_t* mData;
    uint64_t mSize;
    uint64_t mPosition = 0;
    bool mFailed = false;
};

namespace shaderrecord {

// Whether (stage, type, component count, register count) describes a value the register files can hold.
inline bool IsValueShapeValid(uint32_t stage, uint32_t registerType, uint32_t componentCount, uint32_t registerCount) {
    const uint32_t file = GetShaderRegisterFileSize(stage, registerType);
    return file != 0 && componentCount >= 1 && componentCount <= 4 && registerCount <= file;
}

// The bytes a value of r registers keeps outside its owner: r x 4 words or r bytes, none for one register.
inline uint32_t ValueBlockBytes(uint32_t registerType, uint32_t registerCount) {
    if (registerCount <= 1) return 0;
    return registerType == SHADER_REGISTER_BOOLEAN ? registerCount : registerCount * 16;
}

// Reads one value in its stored encoding. A block value's bytes are left in the entry: *source points at
// them and the caller copies them into its block. The shape must have been checked.
inline bool ReadValue(cShaderRecordReader& reader, uint32_t registerType, uint32_t componentCount,
                      uint32_t registerCount, tShaderValue* value, const uint8_t** source) {
    *source = nullptr;
    value->mBlockBytes = ValueBlockBytes(registerType, registerCount);
    if (registerType == SHADER_REGISTER_BOOLEAN) {
        if (value->mBlockBytes == 0) {
            uint8_t flag = 0;
            if (!reader.U8(&flag)) return false;
            value->mInline[0] = flag;
        } else {
            if (reader.Remaining() < value->mBlockBytes) return reader.Fail();
            *source = reader.Here();
            reader.Skip(value->mBlockBytes);
        }
        return reader.Pad();
    }
    if (value->mBlockBytes == 0) {
        for (uint32_t i = 0; i < componentCount; ++i)
            if (!reader.U32(&value->mInline[i])) return false;
        return true;
    }
    if (reader.Remaining() < value->mBlockBytes) return reader.Fail();
    *source = reader.Here();
    return reader.Skip(value->mBlockBytes);
}

// A value block of its own for a value read with ReadValue (32-byte aligned); false when none could be
// made.
inline bool CopyValueBlock(tShaderValue* value, const uint8_t* source) {
    if (source == nullptr || value->mBlockBytes == 0) return true;
    value->mBlock = new (MAP_RENDER_SHADERS, 0, MEM_PERM, 32) uint8_t[value->mBlockBytes];
    if (value->mBlock == nullptr) return false;
    std::memcpy(value->mBlock, source, value->mBlockBytes);
    return true;
}

inline void FreeValueBlock(tShaderValue* value) {
    delete[] value->mBlock;
    value->mBlock = nullptr;
}

}  // namespace shaderrecord
