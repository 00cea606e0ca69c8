// Fuzz target of the audio store's registration: arbitrary bytes as a bank archive image (its entries,
// nested archives among them, registered through recording creators) and as the data of a loose sample
// load. Every asset made is unloaded again, so nothing outlives its input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "library/audiolib/testing/inertasset.h"

namespace {


// Reads every byte it is given, so that a range past the entry is found by the sanitizer.
int32_t Create(const tAudioAssetSource& source, cAudioAsset** asset) {
    const uint8_t* bytes = static_cast<const uint8_t*>(source.mData);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < source.mDataSize; ++i) sum += bytes[i];
    if (source.mDataSize > 0 && (sum & 7u) == 7u) return AudioResult::ERROR_BAD_DATA;
    *asset = new cInertAudioAsset(GetAudioFileType(source.mName) == AUDIO_FILE_SOUND_EFFECT ? AUDIO_ASSET_SOUND_EFFECT
                                                                                       : AUDIO_ASSET_SAMPLE);
    return AudioResult::SUCCESS;
}

cAudioStore* Setup() {
    gAssertNoBreak = 1;
    gFinal = 1;  // nothing logged: the run is about the reading
    InitThreads();
    CreateMessagePools(0, 64, 256, 64);
    CreateVariantMapNodePool(64, 0);
    cAudioStore* store = cAudioStore::Create();
    tAudioStoreInit init;
    init.mMaxAssetInstances = 8;
    init.mMaxUnresolvedSfx = 4;
    init.mFlags = AUDIO_STORE_FLAG_ARCHIVE_IN_HASH;
    init.AddBank(0, "", 256, 0, 0, 0);
    store->Init(init);
    SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, Create);
    SetAudioAssetCreator(AUDIO_FILE_SAMPLE, Create);
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cAudioStore* store = Setup();
    for (const char* name : {"fuzz.big", "fuzz.wav"}) {
        cAudioLoadRequest request;
        std::strcpy(request.mAssetName, name);
        request.mRefCount.store(1);
        store->RegisterLoadedFile(&request, name, size > 0 ? data : nullptr, static_cast<uint32_t>(size),
                                  static_cast<uint32_t>(size));
        store->SortBank(0);
        store->UnloadRequestAssets(&request);
    }
    return 0;
}
