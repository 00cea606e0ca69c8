// Wave data, the format hint and file kinds.
#include "library/audiolib/xaudio2/hwformat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/filesystem.h"

namespace {

// Turns the first bytes of an audio file, or the whole of it, into a checked wave format, PCM
// facts, float samples or a format hint. The path-based readers load a temporary block and hand it
// to the buffer-based parsers, which refuse a null buffer, so a failed load simply comes out as
// failure. Those parsers share one RIFF chunk search and write their outputs only once the input
// has passed its checks. GetFileFormatHint ties it together: it picks a reader by file extension,
// fills a local result and publishes it on success. The rest maps small codes and indices to fixed
// tables.
constexpr size_t HEADER_READ = 2048;

// Built byte by byte, so the value is little-endian whatever the host and the pointer needs no
// alignment. The caller guarantees that the bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    // Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 as a plain
    // int would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// ASCII letters only and independent of the locale, which is enough for the extensions compared
// here.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // The loop stops at the end of the shorter string, so both must be at their terminator: "wav"
    // against "wave" compares 0 with 'e' and fails.
    return *a == *b;
}

// A block of the file's first bytes (or all of it), freed with the object.
class cFileBytes {
public:
    cFileBytes(const char* path, bool whole) {
        if (!path) return;
        // The partial read suffices for format headers, which sit near the start. A data chunk
        // reaching beyond HEADER_READ would not be found in it, so callers that need samples ask
        // for the whole file.
        if (whole)
            mData = static_cast<uint8_t*>(cFileSystem::LoadFile(path, MAP_TEMP, GetAudioHeap(), MEM_TEMP, 16, &mSize));
        else
            mData = static_cast<uint8_t*>(
                cFileSystem::LoadFilePart(path, 0, HEADER_READ, MAP_TEMP, GetAudioHeap(), MEM_TEMP, 16, &mSize));
        if (!mData) mSize = 0;
    }
    ~cFileBytes() { delete[] mData; }
    // The object owns its block; a copy would free it twice.
    cFileBytes(const cFileBytes&) = delete;
    cFileBytes& operator=(const cFileBytes&) = delete;
    const uint8_t* Data() const { return mData; }
    uint32_t Size() const { return mSize; }

private:
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
};

// base + suffix (+ extension) into a buffer; false when it does not fit.
bool JoinPath(char* out, size_t size, const char* path, size_t baseLength, const char* suffix, const char* extension) {
    const int written = std::snprintf(out, size, "%.*s%s%s", static_cast<int>(baseLength), path, suffix, extension);
    // snprintf returns the length it wanted, without the terminator. A result equal to size
    // therefore means the last character was cut, and the truncated path must not be opened.
    return written > 0 && static_cast<size_t>(written) < size;
}

constexpr const char* SAMPLE_EXTENSIONS[3] = {"adw", "wav", "xwma"};
constexpr const char* ASSET_EXTENSIONS[3] = {"adw", "xwma", "pcm"};
// Parallel to ASSET_EXTENSIONS: entry i holds the flags of extension i, so both change together.
// Bit 0 excludes an extension from being the default.
constexpr uint32_t ASSET_EXTENSION_FLAGS[3] = {1, 5, 0};

}  // namespace

// ---- RIFF wave data ----

bool FindWaveChunk(uint32_t fourcc, const uint8_t** data, uint32_t* size, const uint8_t* buffer, size_t bufferSize) {
    if (!buffer || bufferSize <= 12) return false;
    if (U32(buffer) != MakeFourCC('R', 'I', 'F', 'F')) return false;
    const uint32_t form = U32(buffer + 8);
    if (form != MakeFourCC('W', 'A', 'V', 'E') && form != MakeFourCC('X', 'W', 'M', 'A')) return false;
    // Sizes come from the file: each step is checked in 64 bits, and a chunk that runs past the end is
    // not found. Sizes are not rounded up to even (the format's writers here never pad).
    uint64_t offset = 12;
    while (offset + 8 <= bufferSize) {
        const uint32_t id = U32(buffer + offset);
        const uint32_t length = U32(buffer + offset + 4);
        if (id == fourcc) {
            // A matching chunk that is cut short ends the search; no later chunk of the same id is
            // tried.
            if (offset + 8 + length > bufferSize) return false;
            if (data) *data = buffer + offset + 8;
            if (size) *size = length;
            return true;
        }
        // Steps over the 8-byte chunk header and its body: a first chunk of 18 bytes at offset 12
        // puts the next at 12 + 8 + 18 = 38. A huge length just moves the offset past the end and
        // stops the loop.
        offset += 8 + static_cast<uint64_t>(length);
    }
    return false;
}

// Returns the format tag, or 0 for anything refused, leaving the output untouched in that case. A
// null format makes it a pure check.
uint16_t ParseWaveFormat(const uint8_t* buffer, size_t size, audio::tWaveFormat* format) {
    const uint8_t* chunk = nullptr;
    uint32_t length = 0;
    // 16 bytes is the shortest chunk that holds every field up to the bits per sample; the extra
    // size at offset 16 may be absent and then reads as zero.
    if (!FindWaveChunk(MakeFourCC('f', 'm', 't', ' '), &chunk, &length, buffer, size) || length < 16) return 0;
    uint16_t tag = U16(chunk);
    size_t copy = 18;
    if (tag == audio::FORMAT_ADPCM) {
        // The coefficient pairs must be there: a short chunk is refused, not read past.
        if (length < 22) return 0;
        const uint32_t pairs = U16(chunk + 20);
        // The pairs start at offset 22 and take 4 bytes each, so seven pairs need 22 + 28 = 50
        // bytes, which is also the most that is copied.
        if (pairs > audio::ADPCM_MAX_COEFFICIENTS || length < 22 + 4 * pairs) return 0;
        copy = 50;
    } else if (tag == audio::FORMAT_XMA2) {
        if (length < 52) return 0;
        copy = 52;
    } else if (tag == audio::FORMAT_EXTENSIBLE) {
        // The real tag is the first two bytes of the sub-format GUID at offset 24. A chunk too
        // short to hold them gives 0, which the next test refuses.
        const uint16_t sub = length >= 26 ? U16(chunk + 24) : 0;
        if (sub != audio::FORMAT_PCM && sub != audio::FORMAT_WMA2 && sub != audio::FORMAT_WMA3) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Unsupported WAVE format.");
            return 0;
        }
        // From here on the format is reported under its sub-format; copy stays 18, so the
        // extensible fields themselves are dropped.
        tag = sub;
    } else if (tag != audio::FORMAT_PCM && tag != audio::FORMAT_WMA2 && tag != audio::FORMAT_WMA3) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Unsupported WAVE format.");
        return 0;
    }
    // What the chunk holds is copied; the rest of the block stays zero.
    uint8_t block[audio::tWaveFormat::BASE_BYTES + audio::tWaveFormat::EXTRA_BYTES] = {};
    const size_t held = std::min<size_t>(copy, length);
    std::memcpy(block, chunk, held);
    if (format) {
        audio::tWaveFormat parsed;
        parsed.mFormatTag = tag;
        parsed.mChannels = U16(block + 2);
        parsed.mSamplesPerSec = U32(block + 4);
        parsed.mAvgBytesPerSec = U32(block + 8);
        parsed.mBlockAlign = U16(block + 12);
        parsed.mBitsPerSample = U16(block + 14);
        const size_t extraHeld = held > 18 ? held - 18 : 0;
        // The size claimed by the file is capped to the bytes really copied, so a reader trusting
        // mExtraSize stays within the data that was present. PCM and WMA copy at most 18 bytes and
        // end up with 0.
        parsed.mExtraSize = static_cast<uint16_t>(std::min<size_t>(U16(block + 16), extraHeld));
        std::memcpy(parsed.mExtra, block + 18, sizeof(parsed.mExtra));
        *format = parsed;
    }
    return tag;
}

// Returns the buffer size capped to the int32_t range, or -1. XMA2 parses as a format but is
// refused here.
int32_t CheckSampleFormat(const uint8_t* buffer, size_t size) {
    const uint16_t tag = ParseWaveFormat(buffer, size, nullptr);
    if (tag == audio::FORMAT_PCM || tag == audio::FORMAT_ADPCM || tag == audio::FORMAT_WMA2 || tag == audio::FORMAT_WMA3)
        return static_cast<int32_t>(std::min<size_t>(size, 0x7FFFFFFF));
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Sample format unsupported");
    return -1;
}

bool GetPcmInfo(const uint8_t* buffer, size_t size, tHWPcmInfo* info) {
    audio::tWaveFormat format;
    // The buffer must hold the complete data chunk as well as the format, since FindWaveChunk
    // rejects one that is cut off.
    if (ParseWaveFormat(buffer, size, &format) != audio::FORMAT_PCM) return false;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!FindWaveChunk(MakeFourCC('d', 'a', 't', 'a'), &data, &length, buffer, size)) return false;
    // Each of these divides below.
    if (format.mChannels == 0 || format.mSamplesPerSec == 0 || format.mBitsPerSample < 8 ||
        format.mBitsPerSample % 8 != 0)
        return false;
    tHWPcmInfo result;
    result.mTotalSize = length;
    result.mChannels = format.mChannels;
    result.mSampleRate = format.mSamplesPerSec;
    result.mBitsPerSample = format.mBitsPerSample;
    // Whole frames only; a trailing partial frame is dropped. For 16-bit stereo at 48000 Hz,
    // 192000 bytes give 192000 / 2 / 2 = 48000 frames, a duration of 1 second and 192000 bytes per
    // second.
    result.mFrameCount = length / (format.mBitsPerSample / 8u) / format.mChannels;
    result.mDuration = static_cast<float>(result.mFrameCount) / static_cast<float>(result.mSampleRate);
    // A data chunk without one whole frame has duration 0, and the test avoids dividing by it.
    result.mBytesPerSecond = result.mDuration > 0.0f ? static_cast<float>(length) / result.mDuration : 0.0f;
    if (info) *info = result;
    return true;
}

// Mode 1 averages each frame's channels into one value; mode 2 keeps all samples interleaved. A
// buffer that fails to parse leaves values as it was, while an unsupported mode or bit depth
// returns false with values already cleared.
bool DecodePcmToFloat(const uint8_t* buffer, size_t size, std::vector<float>* values, int32_t mode) {
    tHWPcmInfo info;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!values || !GetPcmInfo(buffer, size, &info) ||
        !FindWaveChunk(MakeFourCC('d', 'a', 't', 'a'), &data, &length, buffer, size))
        return false;
    const uint32_t bits = info.mBitsPerSample;
    const uint32_t channels = info.mChannels;
    auto sample = [&](size_t index) -> float {
        // 8-bit samples are unsigned around 128: 0 becomes -1.0, 128 becomes 0.0 and 255 about
        // 0.992.
        if (bits == 8) return (static_cast<float>(data[index]) - 128.0f) / 128.0f;
        if (bits == 16) return static_cast<float>(static_cast<int16_t>(U16(data + index * 2))) / 32768.0f;
        float value = 0.0f;
        // 32-bit samples are taken as float bits and not scaled; memcpy avoids an unaligned read.
        // The mode checks below must keep other depths, such as 24, from reaching this branch.
        std::memcpy(&value, data + index * 4, 4);
        return value;
    };
    values->clear();
    if (mode == 1) {
        if (bits != 8 && bits != 16) return false;
        values->reserve(info.mFrameCount);
        for (uint32_t frame = 0; frame < info.mFrameCount; ++frame) {
            float sum = 0.0f;
            // The index is widened before the multiply so that long files do not wrap in 32 bits.
            // It stays inside the data because mFrameCount was derived from the chunk length.
            for (uint32_t c = 0; c < channels; ++c) sum += sample(static_cast<size_t>(frame) * channels + c);
            values->push_back(sum / static_cast<float>(channels));
        }
        return true;
    }
    if (mode == 2) {
        if (bits != 8 && bits != 16 && bits != 32) return false;
        const size_t count = static_cast<size_t>(info.mFrameCount) * channels;
        values->reserve(count);
        for (size_t i = 0; i < count; ++i) values->push_back(sample(i));
        return true;
    }
    return false;
}

bool ReadWaveHeaderFromFile(const char* path, audio::tWaveFormat* format) {
    // Reads only the first HEADER_READ bytes; the format chunk must lie completely within them.
    cFileBytes bytes(path, false);
    return ParseWaveFormat(bytes.Data(), bytes.Size(), format) != 0;
}

bool ReadPcmInfoFromFile(const char* path, tHWPcmInfo* info) {
    // Loads the whole file, because the data chunk must be present in full for its length to be
    // accepted.
    cFileBytes bytes(path, true);
    return GetPcmInfo(bytes.Data(), bytes.Size(), info);
}

bool DecodePcmFileToFloat(const char* path, std::vector<float>* values, int32_t mode) {
    cFileBytes bytes(path, true);
    return DecodePcmToFloat(bytes.Data(), bytes.Size(), values, mode);
}

// ---- The ".msf" header ----

bool DecodeMsfHeader(const uint8_t* bytes, size_t size, uint8_t header[MSF_HEADER_BYTES]) {
    if (!bytes || size < MSF_HEADER_BYTES || !header) return false;
    // Checks the "MSF" magic and a version character of at least '2'. The output header is not
    // written before this passes.
    if (bytes[0] != 0x4D || bytes[1] != 0x53 || bytes[2] != 0x46 || bytes[3] < '2') return false;
    std::memcpy(header, bytes, MSF_HEADER_BYTES);
    // Starts at 4 to leave the magic as it is. The other words are stored high byte first: on a
    // little-endian host, 00 00 BB 80 reads as 48000 after the swap.
    for (size_t offset = 4; offset < MSF_HEADER_BYTES; offset += 4) {
        uint32_t word = 0;
        std::memcpy(&word, header + offset, 4);
        ByteSwap32(word);
        std::memcpy(header + offset, &word, 4);
    }
    return true;
}

// Expects a header already converted by DecodeMsfHeader. An offset whose word would cross the end
// yields 0, the same as a stored zero.
uint32_t MsfHeaderWord(const uint8_t header[MSF_HEADER_BYTES], size_t offset) {
    if (!header || offset + 4 > MSF_HEADER_BYTES) return 0;
    uint32_t word = 0;
    std::memcpy(&word, header + offset, 4);
    return word;
}

bool ReadMsfHeader(const char* path, uint8_t header[MSF_HEADER_BYTES]) {
    cFileBytes bytes(path, false);
    return DecodeMsfHeader(bytes.Data(), bytes.Size(), header);
}

// ---- Format codes and the fixed table ----

uint32_t ChannelsForFormatCode(int32_t code) {
    switch (code) {
        case 1: case 5: return 1;
        case 2: case 6: return 2;
        case 3: case 7: return 4;
        case 4: return 6;
        default: return 0;
    }
}

uint32_t SampleRateForFormatCode(int32_t code) {
    // Codes 3 and 4 have a channel count but no rate here, so their hints carry a rate of 0.
    return code == 1 || code == 2 || code == 5 || code == 6 || code == 7 ? 48000u : 0u;
}

tHWFormatHint FormatHintForCode(int32_t code) {
    tHWFormatHint hint;
    // An unknown code returns the default hint, with nothing set.
    if (code < 1 || code > 7) return hint;
    hint.SetKind(code <= 4 ? HWFORMAT_COMPRESSED : HWFORMAT_PCM);
    hint.SetChannels(ChannelsForFormatCode(code));
    hint.SetSampleRate(SampleRateForFormatCode(code));
    return hint;
}

// The table is built on the first call and kept, so callers borrow the pointer and must not free
// it. Index 0 gives a valid pointer to an entry without a format (tag 0); outside 0 to 7 the
// result is null. These indices are not the format codes above: 6 is six-channel PCM here.
const audio::tWaveFormat* GetFixedWaveFormat(int32_t index) {
    static const auto table = [] {
        std::vector<audio::tWaveFormat> formats(8);
        auto pcm = [](uint16_t channels) {
            audio::tWaveFormat f;
            f.mFormatTag = audio::FORMAT_PCM;
            f.mChannels = channels;
            f.mSamplesPerSec = 48000;
            f.mBitsPerSample = 16;
            f.mBlockAlign = static_cast<uint16_t>(channels * 2);
            f.mAvgBytesPerSec = 96000u * channels;
            return f;
        };
        // ADPCM blocks of 512 bytes a channel with the format's seven standard coefficient pairs.
        auto adpcm = [](uint16_t channels) {
            static constexpr int16_t PAIRS[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
            audio::tWaveFormat f;
            f.mFormatTag = audio::FORMAT_ADPCM;
            f.mChannels = channels;
            f.mSamplesPerSec = 48000;
            f.mBitsPerSample = 4;
            f.mBlockAlign = static_cast<uint16_t>(512 * channels);
            f.mAvgBytesPerSec = 96000u * channels;
            f.mExtraSize = 32;
            // Each channel's block spends 7 bytes on its header, which itself holds 2 samples;
            // every other byte holds 2 more. That gives 505 * 2 + 2 = 1012 for any channel count.
            const uint16_t samples = static_cast<uint16_t>((512 * channels - 7 * channels) * 2 / channels + 2);
            f.mExtra[0] = static_cast<uint8_t>(samples);
            f.mExtra[1] = static_cast<uint8_t>(samples >> 8);
            // The extra bytes follow the ADPCM layout: samples per block, the pair count, then 4
            // bytes a pair, so 2 + 2 + 7 * 4 = 32, the mExtraSize above. Changing the number of
            // pairs changes all three.
            f.mExtra[2] = 7;
            for (int i = 0; i < 7; ++i) {
                for (int j = 0; j < 2; ++j) {
                    const uint16_t v = static_cast<uint16_t>(PAIRS[i][j]);
                    f.mExtra[4 + i * 4 + j * 2] = static_cast<uint8_t>(v);
                    f.mExtra[5 + i * 4 + j * 2] = static_cast<uint8_t>(v >> 8);
                }
            }
            return f;
        };
        formats[1] = pcm(1);
        formats[2] = pcm(2);
        formats[3] = pcm(4);
        formats[4] = adpcm(1);
        formats[5] = adpcm(2);
        formats[6] = pcm(6);
        formats[7].mFormatTag = audio::FORMAT_WMA3;
        formats[7].mChannels = 2;
        formats[7].mSamplesPerSec = 48000;
        formats[7].mBitsPerSample = 16;
        formats[7].mExtraSize = 4;
        return formats;
    }();
    return index >= 0 && index < 8 ? &table[static_cast<size_t>(index)] : nullptr;
}

// ---- File kinds ----

int32_t GetFileFormatHint(const char* path, tHWFileFormat* result) {
    tHWFileFormat found;
    // Clears the caller's result first, so each failure below leaves defaults and not values of an
    // earlier file.
    if (result) *result = found;
    if (!path) return -1;
    const char* extension = std::strrchr(path, '.');
    if (!extension) return -1;
    // The base ends at the first dot of the path while the extension starts at the last: "a.b.wav"
    // looks for "a_savehdr.wav".
    const size_t baseLength = static_cast<size_t>(std::strchr(path, '.') - path);
    char side[512];
    if (SameNoCase(extension, ".msf")) {
        // A saved header beside the file takes precedence. If it is absent, unreadable or its path
        // does not fit, the file's own header is used.
        const bool saved = JoinPath(side, sizeof(side), path, baseLength, "_savehdr", extension) &&
                           ReadMsfHeader(side, found.mMsfHeader);
        if (!saved && !ReadMsfHeader(path, found.mMsfHeader)) return -1;
        const uint32_t codec = MsfHeaderWord(found.mMsfHeader, 4);
        found.mFormatHint.SetKind(codec >= 4 && codec <= 6 ? HWFORMAT_COMPRESSED : HWFORMAT_PCM);
        found.mFormatHint.SetChannels(MsfHeaderWord(found.mMsfHeader, 8));
        found.mFormatHint.SetSampleRate(MsfHeaderWord(found.mMsfHeader, 16));
        // The loop words count only when this flag bit is set; otherwise the loop fields keep
        // their defaults.
        if (MsfHeaderWord(found.mMsfHeader, 20) & 0x10) {
            found.mLoopStart = MsfHeaderWord(found.mMsfHeader, 24);
            found.mLoopLength = MsfHeaderWord(found.mMsfHeader, 28);
        }
    } else if (SameNoCase(extension, ".dspi") || SameNoCase(extension, ".qzd")) {
        return -1;
    } else if (SameNoCase(extension, ".xma") || SameNoCase(extension, ".wav")) {
        const bool saved = JoinPath(side, sizeof(side), path, baseLength, "_savehdr", extension) &&
                           ReadWaveHeaderFromFile(side, &found.mFormat);
        if (!saved && !ReadWaveHeaderFromFile(path, &found.mFormat)) return -1;
        if (found.mFormat.mFormatTag == audio::FORMAT_XMA2) {
            found.mFormatHint.SetKind(HWFORMAT_COMPRESSED);
            // mExtra begins 18 bytes into the format chunk, so these are the XMA2 loop begin and
            // loop length at chunk offsets 40 and 44. ParseWaveFormat refuses XMA2 chunks under 52
            // bytes, so both are present.
            found.mLoopStart = U32(found.mFormat.mExtra + 22);
            found.mLoopLength = U32(found.mFormat.mExtra + 26);
        } else {
            // Every other tag gets this kind, ADPCM included; the tag in mFormat still tells them
            // apart.
            found.mFormatHint.SetKind(HWFORMAT_PCM);
        }
        found.mFormatHint.SetChannels(found.mFormat.mChannels);
        found.mFormatHint.SetSampleRate(found.mFormat.mSamplesPerSec);
    } else if (SameNoCase(extension, ".xwma")) {
        if (!ReadWaveHeaderFromFile(path, &found.mFormat)) return -1;
        // With any other tag the call still succeeds and mFormat is filled, but the hint stays
        // unset.
        if (found.mFormat.mFormatTag == audio::FORMAT_WMA2 || found.mFormat.mFormatTag == audio::FORMAT_WMA3) {
            found.mFormatHint.SetKind(HWFORMAT_XWMA);
            found.mFormatHint.SetChannels(found.mFormat.mChannels);
            found.mFormatHint.SetSampleRate(found.mFormat.mSamplesPerSec);
        }
    } else if (SameNoCase(extension, ".pcm")) {
        // The raw file is never opened. Its format comes from a companion, "music_sox.wav" for
        // "music.pcm", and without that the call fails.
        if (!JoinPath(side, sizeof(side), path, baseLength, "_sox.wav", "") || !ReadWaveHeaderFromFile(side, &found.mFormat))
            return -1;
        found.mFormatHint.SetKind(HWFORMAT_PCM);
        found.mFormatHint.SetChannels(found.mFormat.mChannels);
        found.mFormatHint.SetSampleRate(found.mFormat.mSamplesPerSec);
    } else {
        return -1;
    }
    if (result) *result = found;
    return 0;
}

// ---- Extensions ----

int32_t GetAssetKind(const char* path) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return 3;
    const char* extension = dot + 1;
    if (SameNoCase(extension, "big")) return 0;
    if (SameNoCase(extension, "sfx")) return 1;
    if (IsSampleExtension(extension, nullptr)) return 2;
    return 3;
}

bool IsSampleExtension(const char* text, int32_t* index) {
    if (!text) return false;
    // One leading dot is skipped, so ".wav" and "wav" both match. The index is written only on a
    // match.
    if (*text == '.') ++text;
    for (int32_t i = 0; i < 3; ++i) {
        if (SameNoCase(text, SAMPLE_EXTENSIONS[i])) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

const char* GetSampleExtension(int32_t index) {
    // -1 asks the output layer for its current choice; that answer goes through the same range
    // check, so the result can be null.
    if (index == -1) index = HWGetSampleExtensionIndex();
    return index >= 0 && index < 3 ? SAMPLE_EXTENSIONS[index] : nullptr;
}

int32_t HWGetSampleExtensionCount() { return 3; }

const char* GetAssetExtension(int32_t index) { return index >= 0 && index < 3 ? ASSET_EXTENSIONS[index] : nullptr; }

// 0 is also the valid flag value of "pcm", so it does not by itself reveal a bad index.
uint32_t GetAssetExtensionFlags(int32_t index) { return index >= 0 && index < 3 ? ASSET_EXTENSION_FLAGS[index] : 0; }

// Takes the first extension with flag bit 0 clear. With flags 1, 5 and 0 the first two are skipped
// and the answer is "pcm"; the last return applies only if every entry has the bit.
const char* GetDefaultAssetExtension() {
    for (int32_t i = 0; i < 3; ++i)
        if ((ASSET_EXTENSION_FLAGS[i] & 1u) == 0) return ASSET_EXTENSIONS[i];
    return ASSET_EXTENSIONS[0];
}
