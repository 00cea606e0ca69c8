// Fuzz target of a stream's hardware half: any bytes as a stream's first packet. The first byte picks
// the packet flags, the next four are the request's format hint; the rest is the packet, whose header
// gives the format, the read unit, the loop points and the tables. The data after the header then goes
// to a voice of that format on the null device (vendor formats allowed, so their tables are used) in
// packets of whole and broken read units, with the loop and end flags, and the voice is followed and
// stopped. Then the same bytes are a whole loose file that a stream plays through the file system: its
// reads, header, binding, start, loop (flag bit 7 makes the request loop) and drain, for a bounded
// number of passes, and the stream is stopped and given back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostream.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/audiolib/xaudio2/hwaudiostream.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "platform/audio/audio.h"

namespace {
std::string gRoot;
cAudioStreamEx* gStream = nullptr;

// The bytes as a loose file played to its end (or for a bounded number of passes).
void PlayAsFile(const uint8_t* data, size_t size, uint32_t hint, bool loop) {
    cAudioStore* store = cAudioStore::Instance();
    if (gStream == nullptr || store == nullptr || gRoot.empty()) return;
    {
        std::ofstream out(gRoot + "s.raw", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cAudioRequestState* request = store->GetRequestPool().Allocate();
    if (request == nullptr) return;
    request->mReqID = 3;
    request->SetLoopCount(loop ? 255 : 0);
    gStream->SetOwner(request);
    gStream->ResetBuffers();
    gStream->HWSetFormat(hint);
    gStream->AddAsset("s.raw", "");
    cAudioAssetInstance* instance = gStream->CreateInstance(request);
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    for (int32_t pass = 0; instance != nullptr && callbacks != nullptr && pass < 400; ++pass) {
        callbacks->Update(1, true);
        gStream->Update(instance);
        if (instance->mState == AUDIO_INSTANCE_FINISHED) break;
        if (instance->mState == AUDIO_INSTANCE_PLAYING) {
            if (audio::cNullEngine* engine = audio::GetNullEngine()) engine->RunPass(4800);
        } else {
            SleepMs(0, false);
        }
    }
    if (instance != nullptr) {
        gStream->Stop(instance);
        gStream->ReleaseInstance(instance);
    } else if (cAudioStreamManager* manager = cAudioStreamManager::GetInstance()) {
        manager->ReleaseStream(gStream);
    }
    // A read still in flight lands before the next input reuses the buffers.
    for (int32_t i = 0; i < 2000 && gStream->GetPacketsInUse() > 0 && callbacks != nullptr; ++i) {
        callbacks->Update(1, true);
        SleepMs(0, false);
    }
    fuzzsupport::Check(gStream->GetPacketsInUse() == 0);
    store->FreeRequest(request);
    if (audio::cNullEngine* engine = audio::GetNullEngine()) engine->ClearCalls();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::tNullDeviceScript script;
    script.mAllowVendorFormats = true;
    audio::SetNullDeviceScript(script);
    HWInitialize(nullptr, tHWStartupSettings());
    // The store the playing half reads through, over a folder of its own.
    CreateMessagePools(0, 64, 256, 64);
    CreateVariantMapNodePool(64, 0);
    CreateAsyncFileSystem(288);
    char folder[] = "/tmp/fuzz_stream_XXXXXX";
    if (mkdtemp(folder) != nullptr) {
        gRoot = std::string(folder) + "/";
        std::atexit([] {
            std::remove((gRoot + "s.raw").c_str());
            std::remove(gRoot.c_str());
        });
    }
    if (cAudioStore* store = cAudioStore::Create()) {
        tAudioStoreInit init;
        init.mMaxAssetInstances = 8;
        init.mRootPath = gRoot.c_str();
        init.AddBank(0, "", 16, 0, 0, 0);
        if (store->Init(init))
            if (cAudioStreamManager* manager = cAudioStreamManager::GetInstance()) gStream = manager->GetStream(0);
    }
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
    PlayAsFile(data + 5, size - 5, hint, (flags & 0x80) != 0);
    return 0;
}
