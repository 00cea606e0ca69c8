// Fuzz target of the sound effects: arbitrary bytes as a bank entry of the sound-effect kind (the legacy
// form, or the versioned one when they begin "//Version") through the store's creator; the effect is
// resolved against a small bank (two samples and a nested effect), then an instance is queued, updated,
// advanced, stopped gracefully and at once on silent children, and every parameter it and its children
// hold must stay finite. Everything made is given back, so nothing outlives its input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/audiolib/testing/audiofixtures.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"

namespace {

float gNow = 1.0f;
float Clock() { return gNow; }

// A silent child of two channels whose every update must carry finite parameters.
class cFiniteChild : public cSilentChildAsset {
public:
    cFiniteChild() { mChannels = 2; }
    void UpdateInstance(cAudioAssetInstance* instance, float now) override {
        const cAudioPlayParams& params = instance->mPlayParams;
        if (!std::isfinite(params.mVolume) || !std::isfinite(params.mPitch)) std::abort();
        for (int32_t i = 0; i < params.mNumMatrixCoefficients && i < cAudioPlayParams::MAX_MATRIX_COEFFICIENTS; ++i)
            if (!std::isfinite(params.mOutputMatrix[i])) std::abort();
        cSilentChildAsset::UpdateInstance(instance, now);
    }
};

cAudioLoadRequest gBank;

cAudioStore* Setup() {
    gAssertNoBreak = 1;
    gFinal = 1;  // nothing logged: the run is about the reading and the playing
    InitThreads();
    SetAudioClock(Clock);
    SeedRand(2, 7);
    CreateMessagePools(0, 64, 256, 64);
    CreateVariantMapNodePool(128, 0);
    cAudioStore* store = cAudioStore::Create();
    tAudioStoreInit init;
    init.mMaxAssetInstances = 16;
    init.AddBank(0, "", 64, 0, 0, 0);
    store->Init(init);
    cSoundEffect::CreatePools(8, 64, 16, 0);
    SetAudioAssetCreator(AUDIO_FILE_SAMPLE, CreateSilentChild<cFiniteChild>);
    SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, cSoundEffect::Create);
    std::strcpy(gBank.mAssetName, "fx.big");
    gBank.mRefCount.store(1);
    store->RegisterAsset(&gBank, "a.wav", "x", 1, 1, AUDIO_FILE_SAMPLE);
    store->RegisterAsset(&gBank, "b.wav", "x", 1, 1, AUDIO_FILE_SAMPLE);
    static const char INNER[] = "Sample a.wav\nSample b.wav\nPlaybackMode 2\n";
    store->RegisterAsset(&gBank, "inner.sfx", INNER, sizeof(INNER) - 1, sizeof(INNER) - 1, AUDIO_FILE_SOUND_EFFECT);
    store->SortBank(0);
    return store;
}

void CheckInstance(const cAudioAssetInstance* instance, int32_t depth) {
    if (instance == nullptr || depth > SFX_MAX_NESTING + 1) return;
    if (!std::isfinite(instance->mStartTime) || !std::isfinite(instance->mPlayParams.mVolume) ||
        !std::isfinite(instance->mPlayParams.mPitch))
        std::abort();
    if (const auto* group = dynamic_cast<const cAudioGroupInstance*>(instance))
        for (int32_t i = 0; i < group->mNumChildren && i < cAudioGroupInstance::MAX_CHILDREN; ++i)
            CheckInstance(group->mChildren[i], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cAudioStore* store = Setup();
    cAudioLoadRequest load;
    std::strcpy(load.mAssetName, "fx.big");
    load.mRefCount.store(1);
    if (store->RegisterAsset(&load, "fuzz.sfx", size > 0 ? data : nullptr, static_cast<uint32_t>(size),
                             static_cast<uint32_t>(size), AUDIO_FILE_SOUND_EFFECT) == 0) {
        store->SortBank(0);
        auto* effect = dynamic_cast<cSoundEffect*>(store->GetAsset(0, store->HashAssetName("fuzz.sfx", "fx.big")));
        cAudioRequestState* request = store->GetRequestPool().Allocate();
        if (effect != nullptr && request != nullptr) {
            request->mReqID = 1;
            request->SetLocalVariableInt(HashName("Rpm"), 3600);
            request->SetLocalVariableFloat(HashName("Speed"), 5.0f);
            int32_t channels = 1;
            effect->GetChannelCount(0, &channels);
            (void)effect->GetVoiceEstimate();
            (void)effect->IsReady();
            (void)effect->RefersTo(12345);
            if (cAudioAssetInstance* instance = effect->CreateInstance(request)) {
                instance->mStartTime += gNow;
                for (int32_t step = 0; step < 6; ++step) {
                    gNow += 0.25f;
                    effect->UpdateInstance(instance, gNow);
                    CheckInstance(instance, 0);
                    if (step == 2) effect->AdvanceInstance(instance, -1);
                }
                effect->StopInstance(instance, true);
                gNow += 0.25f;
                effect->UpdateInstance(instance, gNow);
                CheckInstance(instance, 0);
                effect->StopInstance(instance, false);
                effect->ReleaseInstance(instance);
            }
        }
        if (request != nullptr) {
            request->Reset();
            store->GetRequestPool().Free(request);
        }
        store->UnloadRequestAssets(&load);
    }
    if (GetSoundEffectInstancePool().GetLiveCount() != 0 || GetAudioAssetInstancePool().GetLiveCount() != 0) std::abort();
    return 0;
}
