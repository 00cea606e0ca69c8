// The game's answers to what the zombie tank asks beyond its own base answers: whether its driver is
// played on another machine, and the grinder's and hose's sounds. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/zombietank.h"

class cGameZombieTankServices : public cZombieTankServices {
public:
    bool IsRemoteActor(const cGameActor& actor) override;
    // The grabbed zombie's bones, position and body.
    bool GetZombieBoneRotation(const cZombieInfo& zombie, int32_t bone, QUAT& out) override;
    void SetZombiePosition(cZombieInfo& zombie, const COORD3& position) override;
    int32_t GetZombiePhysicsLayer(const cZombieInfo& zombie) override;
    void SetZombiePhysicsLayer(cZombieInfo& zombie, int32_t layer) override;
    void RefreshZombieBody(cZombieInfo& zombie) override;
    // The zombie's priority record's state word; 0 for a zombie without one.
    uint32_t GetZombieRenderFlags(const cZombieInfo& zombie) override;
    void SetZombieRenderFlags(cZombieInfo& zombie, uint32_t flags) override;
    // The grinder's plane cuts the zombie's body, its clip record overwritten frame by frame.
    void SliceZombie(cZombieInfo& zombie, const COORD3& point, const COORD3& normal, float distance) override;
    // Posted by name to the audio manager; the position waits for the game audio's placed events.
    void PostAudioEvent(cScene* scene, const char* name, const COORD3& position) override;
};

void InstallZombieTankServices();
void RemoveZombieTankServices();
