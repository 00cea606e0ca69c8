// The game's audio manager: the layer over the audio engine that game code talks to, made on first
// use and given its own heap at start-up.
#pragma once

#include <cstdint>

class cAudioManager {
public:
    static constexpr uint32_t HEAP_SIZE = 0x3700000;

    static cAudioManager& Instance();

    bool Init(uint32_t heapSize, int32_t flags);
    void Shutdown();
    void Update(float elapsedSeconds);
    bool IsInitialised() const { return mInitialised; }

private:
    bool mInitialised = false;
};
