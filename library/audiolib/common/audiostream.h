// A streamed playback's stream: one of the stream manager's fixed set, over the back end's half. What
// the manager keeps and reads of it: its owner (a handle of the store's request pool, so that an owner
// whose record has gone back counts as free), its assets' count and the next one to open, its two play
// flags and the instance it plays.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/xaudio2/hwaudiostream.h"

class cAudioAssetInstance;
class cAudioRequestState;

class cAudioStreamEx : public cHWAudioStream {
public:
    static constexpr int32_t MAX_ASSETS = 8;

    cAudioStreamEx() = default;

    // The owning request; none when free or when the owner's record has moved on.
    cAudioRequestState* GetOwner() const {
        cAudioStore* store = cAudioStore::Instance();
        return store != nullptr ? store->GetRequestFromHandle(mRequest) : nullptr;
    }
    void SetOwner(const cAudioRequestState* request) {
        cAudioStore* store = cAudioStore::Instance();
        mRequest = store != nullptr && request != nullptr ? store->GetRequestHandle(request)
                                                          : cAudioStore::NO_REQUEST_HANDLE;
    }

    uint32_t mRequest = cAudioStore::NO_REQUEST_HANDLE;
    int32_t mNumAssets = 0;
    int32_t mCurrentAsset = 0;
    bool mVoiceReady = false;
    bool mLooped = false;
    cAudioAssetInstance* mInstance = nullptr;
};
