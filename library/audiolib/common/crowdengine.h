// The extended crowd engine: an engine module made by the game with its creation settings (beds,
// emitters, reactions and the reactions' archive). Sound data reaches it by the handler name
// "cCrowdEngineEx". It takes and drops every message until the crowd's beds and reactions play.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiothread.h"

class cCrowdEngineEx : public cAudioEngineModule {
public:
    static constexpr int32_t FILE_NAME_LENGTH = 64;

    cCrowdEngineEx(int32_t beds, int32_t emitters, int32_t reactions, const char* reactionFile);
    ~cCrowdEngineEx() override;
    cCrowdEngineEx(const cCrowdEngineEx&) = delete;
    cCrowdEngineEx& operator=(const cCrowdEngineEx&) = delete;

    // The one crowd engine while it lives; null before it is made and after it has gone.
    static cCrowdEngineEx* Instance();

    void HandleMessage(cAudioMessage& /*message*/) override {}

    int32_t GetBedCount() const { return mBeds; }
    int32_t GetEmitterCount() const { return mEmitters; }
    int32_t GetReactionCount() const { return mReactions; }
    const char* GetReactionFile() const { return mReactionFile; }

private:
    int32_t mBeds;
    int32_t mEmitters;
    int32_t mReactions;
    char mReactionFile[FILE_NAME_LENGTH] = {};
};
