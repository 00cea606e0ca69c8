// Resident samples as store assets: the pool, the store's creator, instances on hardware voices.
#include "library/audiolib/common/audiosample.h"

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "library/systemlib/common/memory.h"

namespace {
cAudioSample::tPool gSamplePool;

// The standard heap stands behind heap 0 when there is no primary heap (tests, tools): no limit.
bool HeapHasNoLimit(int32_t heap) {
    return heap == 0 && cMemSystem::GetTotalFree(0) == 0 && cMemSystem::GetTotalUsed(0) == 0;
}
}  // namespace

cAudioSample::tPool& cAudioSample::GetPool() { return gSamplePool; }

bool cAudioSample::CreatePool(int32_t count, int32_t heap) {
    if (count <= 0) return false;
    return gSamplePool.Create(count, MAP_AUDIO, heap, MEM_PERM);
}

// Records still in use give up their data and owners here, while their memory exists. Release is
// not used, since it would also hand each record back to the pool that is about to be destroyed.
void cAudioSample::DestroyPool() {
    for (int32_t i = 0; i < gSamplePool.GetCount(); ++i) {
        if (!gSamplePool.IsInUse(i)) continue;
        cAudioSample* sample = gSamplePool.GetRecord(i);
        sample->ReleaseData();
        sample->ReleaseOwners();
    }
    gSamplePool.Destroy();
}

int32_t cAudioSample::Create(const tAudioAssetSource& source, cAudioAsset** asset) {
    if (asset == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *asset = nullptr;
    const uint8_t* data = static_cast<const uint8_t*>(source.mData);
    // Null data gives -1 and so fails in the same way as data whose format is refused.
    const int32_t needed = data != nullptr ? CheckSampleFormat(data, source.mDataSize) : -1;
    if (needed < 0) return AudioResult::ERROR_BAD_DATA;
    // A negative heap in the source means no particular one, and the audio heap is used.
    const int32_t heap = source.mHeap >= 0 ? source.mHeap : GetAudioHeap();
    if (!HeapHasNoLimit(heap)) {
        // The largest free block is what counts, not the total free, because a heap with enough
        // memory in small pieces still could not hold the data. The sum is made in 64 bits so it
        // cannot wrap: 100000 bytes needed ask for a block of at least 101144.
        const uint64_t largest = cMemSystem::GetLargestFree(heap, 4);
        if (largest < static_cast<uint64_t>(needed) + HEAP_RESERVE) {
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                        "Storage Error: Out of Audio Sample Memory! - Asset = %s, Size Needed = %d, Heap = %d",
                        source.mName, needed, heap);
            return AudioResult::ERROR_BAD_DATA;
        }
    }
    cAudioSample* sample = gSamplePool.Allocate();
    if (sample == nullptr) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Out of sample records (%d) for %s.",
                    gSamplePool.GetCount(), source.mName);
        return AudioResult::ERROR_BAD_DATA;
    }
    sample->mAssetIndex = source.mTrackingSerial;
    if (!sample->CreateSourceBuffer(data, source.mDataSize, heap, source.mName, source.mTrackingSerial)) {
        // The buffer may have been partly built, so its data is released before the record goes
        // back. The index is reset too, so that the next user of the record does not inherit it.
        sample->ReleaseData();
        sample->mAssetIndex = -1;
        gSamplePool.Free(sample);
        return AudioResult::ERROR_BAD_DATA;
    }
    *asset = sample;
    return AudioResult::SUCCESS;
}

// The record is returned to the pool last, since from then on it can be handed out again. The hash
// and index are cleared before that, so it no longer passes for the old asset.
void cAudioSample::Release() {
    SetAssetHash(-1);
    mAssetIndex = -1;
    ReleaseOwners();
    ReleaseData();
    gSamplePool.Free(this);
}

cAudioAssetInstance* cAudioSample::CreateInstance(cAudioRequestState* request) {
    cAudioAssetInstance* instance = TakeAssetInstance(this);
    if (instance == nullptr) return nullptr;
    // The instance is taken before the voice, so when no voice is free it must be given back, or
    // its record would be lost. The new instance only waits; no sound is started here.
    const uint16_t voice = cHWMixer::AllocateVoice(HW_SAMPLE_PRIORITY);
    if (voice == HW_NO_VOICE) {
        GiveBackAssetInstance(instance);
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "Warning: Failed to queue sample %d (0x%X)\n", GetAssetHash(),
                    static_cast<uint32_t>(GetAssetHash()));
        return nullptr;
    }
    instance->mVoice = voice;
    instance->mState = AUDIO_INSTANCE_WAITING;
    // An instance without a request is valid: it gets its voice but is not counted under a mixer
    // category and leaves the sample's eviction rank as it was.
    if (request != nullptr) {
        if (cAudioMixer* mixer = cAudioMixer::Instance()) mixer->AddPlayingInstance(request->GetMixerCategory());
        SetEvictionRank(request->mReqID);
    }
    return instance;
}

void cAudioSample::ReleaseInstance(cAudioAssetInstance* instance) {
    if (instance == nullptr) return;
    if (instance->mVoice != cAudioAssetInstance::NO_VOICE) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioSample::ReleaseInstance - Failed to release voice first!!");
        // A voice left bound would never come back to the hardware mixer.
        instance->StopOnVoice(*this);
    }
    GiveBackAssetInstance(instance);
}

int32_t cAudioSample::GetChannelCountFloat(int32_t selector, float* count) {
    // Selector 0 is the only one answered. It is checked before the pointer, so another selector
    // reports not implemented even with a null count.
    if (selector != 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    if (count == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *count = static_cast<float>(GetChannels());
    return AudioResult::SUCCESS;
}

int32_t cAudioSample::GetChannelCount(int32_t selector, int32_t* count) {
    if (selector != 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    if (count == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *count = GetChannels();
    return AudioResult::SUCCESS;
}

void cAudioSample::ResumeInstance(cAudioAssetInstance* instance) {
    if (instance != nullptr) instance->ResumeOnVoice(*this);
}

void cAudioSample::PauseInstance(cAudioAssetInstance* instance) {
    // Only a playing instance has something to halt on its voice. A waiting one already owns a
    // voice but has not started, so it is left alone. The instance's state is not changed here.
    if (instance != nullptr && instance->mVoice != cAudioAssetInstance::NO_VOICE &&
        instance->mState == AUDIO_INSTANCE_PLAYING)
        cHWMixer::StopVoice(instance->mVoice);
}

// The graceful flag has no effect on a sample: the voice is stopped in the same way either way.
void cAudioSample::StopInstance(cAudioAssetInstance* instance, bool) {
    if (instance != nullptr) instance->StopOnVoice(*this);
}

void cAudioSample::UpdateInstance(cAudioAssetInstance* instance, float) {
    if (instance != nullptr) instance->UpdateOnVoice(*this);
}

// This and the next two overrides only pass on to the inherited Play, Stop and Update, where the
// hardware work is done.
void cAudioSample::PlayVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params) { Play(instance, params); }

void cAudioSample::StopVoice(cAudioAssetInstance& instance) { Stop(instance); }

uint16_t cAudioSample::UpdateVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params, int32_t& state) {
    return Update(instance, params, state);
}
