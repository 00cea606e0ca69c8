// The audio engine: running state and the output's master volume.
#pragma once

class cAudioEngine {
public:
    static void SetState(bool running);
    static bool GetState();
};

void SetMasterVolume(float volume);
float GetMasterVolume();
