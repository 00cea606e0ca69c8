// An asset of a given kind that plays nothing: what tests, benches and fuzz targets register through the
// store's creator table until the real sample and sound-effect assets exist. Header only, so that a fuzz
// target can take it without the test support library.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audiomessagekinds.h"

class cInertAudioAsset : public cAudioAsset {
public:
    explicit cInertAudioAsset(int32_t kind) : mKind(kind) {}
    void Release() override { delete this; }
    int32_t GetKind() const override { return mKind; }
    cAudioAssetInstance* CreateInstance(cAudioRequestState*) override { return nullptr; }
    bool IsReady() override { return true; }
    void ReleaseInstance(cAudioAssetInstance*) override {}
    int32_t GetChannelCountFloat(int32_t, float*) override { return AudioResult::ERROR_NOT_IMPLEMENTED; }
    int32_t GetChannelCount(int32_t, int32_t*) override { return AudioResult::ERROR_NOT_IMPLEMENTED; }
    void ResumeInstance(cAudioAssetInstance*) override {}
    void PauseInstance(cAudioAssetInstance*) override {}
    void StopInstance(cAudioAssetInstance*, bool) override {}
    void AdvanceInstance(cAudioAssetInstance*, int32_t) override {}
    void UpdateInstance(cAudioAssetInstance*, float) override {}

private:
    int32_t mKind;
};
