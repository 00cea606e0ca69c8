// The game's answers to what the zombie tank asks beyond its own base answers: whether its driver is
// played on another machine, and the grinder's and hose's sounds. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/zombietank.h"

class cGameZombieTankServices : public cZombieTankServices {
public:
    bool IsRemoteActor(const cGameActor& actor) override;
    // Posted by name to the audio manager; the position waits for the game audio's placed events.
    void PostAudioEvent(cScene* scene, const char* name, const COORD3& position) override;
};

void InstallZombieTankServices();
void RemoveZombieTankServices();
