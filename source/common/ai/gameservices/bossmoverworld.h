// The game's world for the boss mover: the scene clock, the probes through the mover's query phantom
// in the physics world, the bosses' path finder of the NPC AI, the level's mesh, the clear-line test
// and the scene's actor slots.
#pragma once

#include "source/common/ai/npcai/bossstates/npcaibossmover.h"

class cGameBossMoverWorld : public cBossMoverWorld {
public:
    float GetSceneTime(const cGameActor& boss) override;
    void SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>& phantom, const COORD3& low, const COORD3& high) override;
    bool CastProbe(cPhysicsPhantomObject* phantom, const COORD3& from, const COORD3& to, bool extraFilter,
                   tBossProbeHit* hit) override;
    void FindBossPath(cGameActor& boss, const COORD3& from, const COORD3& to, const tPathRequest& request,
                      tPathRecord& plan) override;
    bool SnapToNavMesh(cGameActor& boss, COORD3& point, float range, uint8_t mask) override;
    bool IsClearLineBetween(cGameActor& boss, const COORD3& from, const COORD3& to, int32_t probe,
                            float radius) override;
    cGameActor* GetSlotActor(cGameActor& boss, int32_t slot) override;
    int32_t FindAgentPath(cGameActor& actor, int32_t finder, const COORD3& from, const COORD3& to,
                          const tPathRequest& request, tPathRecord& plan) override;
};

void InstallBossMoverWorld();
void RemoveBossMoverWorld();
