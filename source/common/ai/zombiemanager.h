// The zombie manager of a game scene: what the scene drives of it each frame, and the creation of a
// zombie from a request.
#pragma once

#include <cstdint>

class cCreateZombieBroadcastEvent;
class cZombieInfo;

class cZombieManager {
public:
    // Stands in for the zombie pools until zombies exist: it makes the zombie of a request.
    using tZombieCreator = cZombieInfo* (*)(const cCreateZombieBroadcastEvent& request);

    void Update(float dt);
    void PopulationStep(float dt);
    void PreRender();
    void Reset();
    void OnObjectRemoved(void* object);
    // The zombie the request creates, or null when none could be created.
    cZombieInfo* CreateZombie(const cCreateZombieBroadcastEvent& request);
    void SetZombieCreator(tZombieCreator creator) { mCreator = creator; }
    int32_t GetCreateRequestCount() const { return mCreateRequests; }

private:
    tZombieCreator mCreator = nullptr;
    int32_t mCreateRequests = 0;
};
