// Wave data and file kinds: RIFF chunks and the "fmt " block, the formats the back end accepts, PCM
// facts and decoding to floats, the big-endian ".msf" header, the packed format hint, the fixed format
// table, a file's format hint by its extension and side files, and the extension tables by which asset
// names are completed. Every read of outside data is bounded by its buffer, in 64-bit arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// ---- RIFF wave data ----
bool FindWaveChunk(uint32_t fourcc, const uint8_t** data, uint32_t* size, const uint8_t* buffer, size_t bufferSize);
// The format tag (the extensible form's sub-format), 0 when unsupported or malformed; the block is
// zeroed past what the chunk holds.
uint16_t ParseWaveFormat(const uint8_t* buffer, size_t size, audio::tWaveFormat* format);
int32_t CheckSampleFormat(const uint8_t* buffer, size_t size);

struct tHWPcmInfo {
    uint32_t mTotalSize = 0;
    uint32_t mChannels = 0;
    uint32_t mSampleRate = 0;
    uint32_t mBitsPerSample = 0;
    uint32_t mFrameCount = 0;
    float mDuration = 0.0f;
    float mBytesPerSecond = 0.0f;
};
bool GetPcmInfo(const uint8_t* buffer, size_t size, tHWPcmInfo* info);
// Mode 1: one value per frame (the frame's mean); mode 2: one value per sample. 8-bit samples are
// unsigned (128 is silence), 16-bit signed, 32-bit floats (mode 2 only).
bool DecodePcmToFloat(const uint8_t* buffer, size_t size, std::vector<float>* values, int32_t mode);

bool ReadWaveHeaderFromFile(const char* path, audio::tWaveFormat* format);
bool ReadPcmInfoFromFile(const char* path, tHWPcmInfo* info);
bool DecodePcmFileToFloat(const char* path, std::vector<float>* values, int32_t mode);

// ---- The ".msf" header ----
constexpr size_t MSF_HEADER_BYTES = 64;
// The magic, then fifteen big-endian words, byte-swapped in place.
bool DecodeMsfHeader(const uint8_t* bytes, size_t size, uint8_t header[MSF_HEADER_BYTES]);
bool ReadMsfHeader(const char* path, uint8_t header[MSF_HEADER_BYTES]);
// A word of a decoded header at its byte offset (4 codec, 8 channels, 16 sample rate, 20 flags, 24 loop
// start, 28 loop length).
uint32_t MsfHeaderWord(const uint8_t header[MSF_HEADER_BYTES], size_t offset);

// ---- The format hint ----
enum : uint32_t { HWFORMAT_PCM = 0, HWFORMAT_COMPRESSED = 1, HWFORMAT_XWMA = 2, HWFORMAT_ADPCM = 3 };

struct tHWFormatHint {
    uint32_t mBits = 0;

    uint32_t GetKind() const { return mBits & 0x3u; }
    void SetKind(uint32_t kind) { mBits = (mBits & ~0x3u) | (kind & 0x3u); }
    uint32_t GetChannels() const { return (mBits >> 2) & 0x7u; }
    void SetChannels(uint32_t channels) { mBits = (mBits & ~(0x7u << 2)) | ((channels & 0x7u) << 2); }
    uint32_t GetSampleRate() const { return (mBits >> 5) & 0x3FFFFu; }
    void SetSampleRate(uint32_t rate) { mBits = (mBits & ~(0x3FFFFu << 5)) | ((rate & 0x3FFFFu) << 5); }
    uint32_t GetBlockAlign() const {
        return GetKind() == HWFORMAT_XWMA ? ((mBits >> 23) & 0x3Fu) * 256u : (mBits >> 23) & 0xFFu;
    }
    void SetBlockAlign(uint32_t blockAlign) {
        if (GetKind() == HWFORMAT_XWMA)
            mBits = (mBits & ~(0x3Fu << 23)) | (((blockAlign / 256u) & 0x3Fu) << 23);
        else
            mBits = (mBits & ~(0xFFu << 23)) | ((blockAlign & 0xFFu) << 23);
    }
    uint32_t GetAvgBytesPerSec() const {
        return GetKind() == HWFORMAT_XWMA ? ((mBits >> 29) & 0x3u) * 24000u : GetSampleRate() * GetBlockAlign();
    }
    uint32_t GetBitsPerSample() const { return (mBits & 0x80000000u) ? 16u : 8u; }
};

// Format codes 1 to 7.
uint32_t ChannelsForFormatCode(int32_t code);
uint32_t SampleRateForFormatCode(int32_t code);
tHWFormatHint FormatHintForCode(int32_t code);
// The fixed format table, indexes 0 to 7; null outside it.
const audio::tWaveFormat* GetFixedWaveFormat(int32_t index);

// ---- File kinds ----
struct tHWFileFormat {
    uint8_t mMsfHeader[MSF_HEADER_BYTES] = {};
    audio::tWaveFormat mFormat;
    tHWFormatHint mFormatHint;
    uint32_t mLoopStart = 0;
    uint32_t mLoopLength = 0;
};
int32_t GetFileFormatHint(const char* path, tHWFileFormat* result);

// ---- Extensions ----
int32_t GetAssetKind(const char* path);
bool IsSampleExtension(const char* text, int32_t* index);
const char* GetSampleExtension(int32_t index);  // -1: the current one
int32_t HWGetSampleExtensionCount();
const char* GetAssetExtension(int32_t index);
uint32_t GetAssetExtensionFlags(int32_t index);
const char* GetDefaultAssetExtension();
