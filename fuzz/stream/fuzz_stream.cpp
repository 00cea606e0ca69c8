// Fuzz target of a stream's hardware half: any bytes as a stream's first packet. The first byte picks
// the packet flags, the next four are the request's format hint; the rest is the packet, whose header
// gives the format, the read unit, the loop points and the tables. The data after the header then goes
// to a voice of that format on the null device (vendor formats allowed, so their tables are used) in
// packets of whole and broken read units, with the loop and end flags, and the voice is followed and
// stopped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/xaudio2/hwaudiostream.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "platform/audio/audio.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::tNullDeviceScript script;
    script.mAllowVendorFormats = true;
    audio::SetNullDeviceScript(script);
    HWInitialize(nullptr, tHWStartupSettings());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t flags = data[0];
    uint32_t hint = 0;
    std::memcpy(&hint, data + 1, 4);
    // The packet in a buffer of its own, as the stream's read buffer holds it.
    std::vector<uint8_t> packet(data + 5, data + size);
    const uint32_t bytes = static_cast<uint32_t>(packet.size());

    cHWAudioStream stream;
    stream.HWSetFormat(hint);
    int32_t unit = 0, start = 0, end = 0;
    const int32_t offset = stream.ExtractHeader(packet.data(), bytes, &unit, &start, &end);
    fuzzsupport::Check(offset >= 0 && static_cast<uint32_t>(offset) <= bytes);
    fuzzsupport::Check(unit >= 0);
    fuzzsupport::Check((start == -1) == (end == -1) && (start == -1 || (start >= 0 && end > start)));
    stream.HWGetChannelCount();

    cAudioAssetInstance instance;
    instance.mReqID = 1;
    instance.mVoice = stream.HWQueuePlayback(nullptr);
    const cAudioPlayParams params;
    if (flags & 1) {
        stream.HWBindVoice(instance, params);
    } else if (stream.HasValidFormat() && instance.mVoice != HW_NO_VOICE) {
        cHWMixer::GetVoice(instance.mVoice)->BindData(params, stream.GetFormat(), HW_STREAM_PRIORITY);
    }
    stream.HWPlay(instance, params);

    uint32_t at = static_cast<uint32_t>(offset);
    const uint32_t step = std::max<uint32_t>(1, static_cast<uint32_t>(unit)) * (1u + ((flags >> 1) & 7u));
    for (int32_t i = 0; i < 12 && at < bytes; ++i) {
        tStreamPacket piece;
        piece.mData = packet.data() + at;
        // Every fourth piece is one byte off the read unit.
        piece.mSize = std::min(bytes - at, step + (i % 4 == 3 ? 1u : 0u));
        piece.mLoopBegin = i == 0 && (flags & 0x10);
        piece.mLoopEnd = i == 1 && (flags & 0x20);
        piece.mLastOfFile = at + piece.mSize >= bytes;
        piece.mEndOfStream = piece.mLastOfFile && (flags & 0x40);
        stream.SubmitPacket(instance, &piece);
        stream.HWUpdate(instance, params);
        at += piece.mSize;
    }
    if (audio::cNullEngine* engine = audio::GetNullEngine()) {
        engine->RunPass(256);
        engine->ClearCalls();
    }
    stream.HWUpdate(instance, params);
    fuzzsupport::Check(stream.HWGetPacketCount() >= 0);
    stream.Stop(instance);
    return 0;
}
