// The zombie manager of a game scene: what the scene drives of it each frame.
#pragma once

class cZombieManager {
public:
    void Update(float dt);
    void PopulationStep(float dt);
    void PreRender();
    void Reset();
    void OnObjectRemoved(void* object);
};
