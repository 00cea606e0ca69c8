// An asset that writes down what requests and instances ask of it, for the request and instance tests:
// each call as a short line ("pause 3", "stop graceful 3", ...), with the request id of the instance.
// Its voice estimate, category, object tree and the child that plays an object are set by the case; asked
// to, it makes its instances from the store's instance pool and gives them back there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessagekinds.h"

class cRecordingAudioAsset : public cAudioAsset {
public:
    explicit cRecordingAudioAsset(int32_t kind = AUDIO_ASSET_SOUND_EFFECT) : mKind(kind) {}
    void Release() override { delete this; }
    int32_t GetKind() const override { return mKind; }
    cAudioAssetInstance* CreateInstance(cAudioRequestState*) override {
        if (!mMakesInstances) return nullptr;
        cAudioAssetInstance* instance = GetAudioAssetInstancePool().Allocate();
        if (instance == nullptr) return nullptr;
        instance->Reset();
        instance->mAsset = this;
        return instance;
    }
    bool IsReady() override { return mReady; }
    void ReleaseInstance(cAudioAssetInstance* instance) override {
        Note("release", instance);
        if (mFreesInstances) {
            instance->Reset();
            GetAudioAssetInstancePool().Free(instance);
        }
    }
    int32_t GetChannelCountFloat(int32_t, float*) override { return AudioResult::ERROR_NOT_IMPLEMENTED; }
    int32_t GetChannelCount(int32_t, int32_t*) override { return AudioResult::ERROR_NOT_IMPLEMENTED; }
    void ResumeInstance(cAudioAssetInstance* instance) override {
        Note("resume", instance);
        instance->mState = AUDIO_INSTANCE_PLAYING;
    }
    void PauseInstance(cAudioAssetInstance* instance) override { Note("pause", instance); }
    void StopInstance(cAudioAssetInstance* instance, bool graceful) override {
        Note(graceful ? "stop graceful" : "stop", instance);
        instance->mState = AUDIO_INSTANCE_IDLE;
    }
    void AdvanceInstance(cAudioAssetInstance* instance, int32_t) override { Note("advance", instance); }
    void UpdateInstance(cAudioAssetInstance* instance, float) override {
        ++mUpdates;
        mUpdated.push_back(instance != nullptr ? instance->GetReqID() : -1);
    }
    int32_t GetVoiceEstimate() const override { return mVoices; }
    int32_t GetMixerCategory() const override { return mCategory; }
    cAudioObject* GetObjectTree() override { return mTree; }
    cAudioAssetInstance* FindInstanceOfObject(cAudioAssetInstance*, const cAudioObject* object) override {
        return object == mPlayedObject ? mPlayingChild : nullptr;
    }

    std::vector<std::string> mCalls;
    int32_t mUpdates = 0;
    std::vector<int32_t> mUpdated;  // the request id of each update
    bool mMakesInstances = false;
    bool mReady = true;
    int32_t mVoices = 1;
    int32_t mCategory = 0;
    bool mFreesInstances = false;
    cAudioObject* mTree = nullptr;
    const cAudioObject* mPlayedObject = nullptr;
    cAudioAssetInstance* mPlayingChild = nullptr;

private:
    void Note(const char* what, const cAudioAssetInstance* instance) {
        mCalls.push_back(std::string(what) + " " + std::to_string(instance != nullptr ? instance->GetReqID() : -1));
    }
    int32_t mKind;
};
