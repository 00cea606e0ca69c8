// The game's answers to what the zombie ragdoll slots ask: the minigames, the ground below a body,
// the broadcasts, the rollables, the zombie records and the AV manager's cries. One set for the
// process, reading the scene that installed it.
#pragma once

#include "source/common/ai/physics/zombieragdoll.h"

class cScene;

class cGameZombieRagdollServices : public cZombieRagdollServices {
public:
    int32_t GetCurrentMiniGame() override;
    bool IsMinigameArenaActive() override;
    // The running elkhorn tracks the zombie for the local player.
    bool MiniGameListsZombie(cZombieInfo* zombie) override;
    bool ProbeGround(cZombieInfo* zombie, bool allowMisses) override;
    void Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line) override;
    void* GetRollable(cPhysicsObject* object) override;
    void StoreRagdollSpeed(cZombieInfo* zombie, float speed) override;
    bool GetPropNodeMatrix(cDynamicProp* prop, int32_t node, MATRIX44& out) override;
    // The bone of the actor's last built pose, when the actor is still the one the handle was taken of,
    // plays, and its skeleton has the bone.
    bool GetActorBoneMatrix(const tActorHandle& actor, int32_t bone, MATRIX44& out) override;
    float Random(float max) override;
    // The AV manager's death cry for a body that goes limp.
    void OnRagdollStarted(cZombieInfo* zombie) override;

    cScene* mScene = nullptr;
};

void InstallZombieRagdollServices(cScene& scene);
void RemoveZombieRagdollServices();

// The ragdoll's root turned by the rotation and moved so that bone 2's body lands on the point (the
// pushables seat their riding zombies with it).
void PlaceZombieRagdoll(cZombieInfo& zombie, const QUAT& rotation, const COORD3& point);
