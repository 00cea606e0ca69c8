// The NPC audio helper: the sounds an NPC says, and the audio tuning's ranges that time them.
#pragma once

#include "source/common/audio/audiomanager.h"

class cGameActor;

class cNPCAudio {
public:
    virtual ~cNPCAudio() = default;
    virtual bool GetRange(const char* name, float& minimum, float& maximum) {
        return cAudioManager::Instance().GetTuningRange(name, minimum, maximum);
    }
    // The NPC's voice comes with the actors' audio contexts; until then the sound is posted by name.
    virtual void Play(cGameActor* actor, const char* name) {
        (void)actor;
        cAudioManager::Instance().PostEventByName(name);
    }
    // The helper in use: the audio manager's, unless a test installs its own.
    static cNPCAudio& Get() {
        static cNPCAudio sDefault;
        return sInstalled != nullptr ? *sInstalled : sDefault;
    }
    static void Install(cNPCAudio* audio) { sInstalled = audio; }

private:
    static inline cNPCAudio* sInstalled = nullptr;
};
