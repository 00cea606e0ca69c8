// The stream manager: the process's fixed set of streams (as many as the back end plays at once), each
// handed to a request that plays from disk. When every stream is busy, the stream of the least
// important owner below both the new request and 10 is taken (its request stopped first); owners of 10
// or more are never displaced. The store makes the set at its start-up and registers the manager with
// the audio thread; allocation and release run on the audio thread.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiostream.h"

class cAudioRequestState;

class cAudioStreamManager : public cAudioObject, public cAudioMessageHandler {
public:
    static constexpr int32_t PROTECTED_PRIORITY = 10;

    // Made on the first call; none when it cannot be allocated.
    static cAudioStreamManager* GetInstance();
    // The manager and its streams go with the store that made them.
    static void Destroy();

    ~cAudioStreamManager() override;

    // The array of streams, once; false when it cannot be had.
    bool CreateStreams(int32_t count);
    // A free stream, else (with allowSteal) the stream of the least important owner below the
    // priority and 10, its request stopped first; none otherwise.
    cAudioStreamEx* AllocateStream(cAudioRequestState* request, int32_t priority, bool allowSteal);
    // The stream free again: no owner, no assets, its play flags clear. 0.
    int32_t ReleaseStream(cAudioStreamEx* stream);
    void DumpStreamStates();
    // The store's stop reaches it; a stream's playback ends with its request, so nothing is left to do.
    void Stop() {}

    int32_t GetStreamCount() const { return mStreamCount; }
    cAudioStreamEx* GetStream(int32_t index) { return index >= 0 && index < mStreamCount ? &mStreams[index] : nullptr; }

private:
    cAudioStreamManager() = default;

    int32_t mStreamCount = 0;
    cAudioStreamEx* mStreams = nullptr;
};
