// Fuzz target of the wave readers: any bytes through the chunk walk, the format block, the format
// check, the PCM facts and decoding, the ".msf" header, the format hint's accessors and the ADPCM block
// decoder (with the format's layout when it has one, else the standard one).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "platform/audio/audio.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* chunk = nullptr;
    uint32_t length = 0;
    for (const uint32_t id : {MakeFourCC('f', 'm', 't', ' '), MakeFourCC('d', 'a', 't', 'a'), MakeFourCC('s', 'm', 'p', 'l')})
        if (FindWaveChunk(id, &chunk, &length, data, size) && length > 0) (void)chunk[length - 1];
    audio::tWaveFormat format;
    const uint16_t tag = ParseWaveFormat(data, size, &format);
    CheckSampleFormat(data, size);
    tHWPcmInfo info;
    GetPcmInfo(data, size, &info);
    // Decoding a claimed size is bounded by the data chunk, whatever the header says.
    if (info.mTotalSize < (1u << 24)) {
        std::vector<float> values;
        DecodePcmToFloat(data, size, &values, 1);
        DecodePcmToFloat(data, size, &values, 2);
    }
    uint8_t header[MSF_HEADER_BYTES];
    if (DecodeMsfHeader(data, size, header))
        for (size_t offset = 0; offset <= MSF_HEADER_BYTES; offset += 4) MsfHeaderWord(header, offset);
    if (size >= 4) {
        tHWFormatHint hint;
        std::memcpy(&hint.mBits, data, 4);
        hint.GetKind();
        hint.GetChannels();
        hint.GetSampleRate();
        hint.GetBlockAlign();
        hint.GetAvgBytesPerSec();
        hint.GetBitsPerSample();
        hint.SetBlockAlign(hint.GetSampleRate());
    }
    audio::tAdpcmLayout layout;
    if (tag != audio::FORMAT_ADPCM || !audio::GetAdpcmLayout(format, &layout))
        audio::GetAdpcmLayout(*GetFixedWaveFormat(size % 2 ? 4 : 5), &layout);
    std::vector<int16_t> samples(static_cast<size_t>(layout.mSamplesPerBlock) * layout.mChannels);
    for (size_t at = 0; at < size; at += static_cast<size_t>(layout.mBlockAlign))
        audio::DecodeAdpcmBlock(layout, data + at, size - at, samples.data(), static_cast<uint32_t>(layout.mSamplesPerBlock));
    audio::AdpcmFrameCount(layout, size);
    return 0;
}
