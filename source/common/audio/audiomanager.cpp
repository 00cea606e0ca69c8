// The audio manager. It plays nothing yet: initialisation, update and shutdown keep its state only.
#include "source/common/audio/audiomanager.h"

cAudioManager& cAudioManager::Instance() {
    static cAudioManager manager;
    return manager;
}

bool cAudioManager::Init(uint32_t, int32_t) {
    mInitialised = true;
    return true;
}

void cAudioManager::Shutdown() { mInitialised = false; }

void cAudioManager::Update(float) {}
