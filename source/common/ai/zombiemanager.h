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
    // The body types 0 to 35 of the zombie tables, and whether each one's assets are loaded.
    static constexpr int32_t NUM_BODY_TYPES = 36;
    bool IsBodyTypeLoaded(int32_t bodyType) const {
        return bodyType >= 0 && bodyType < NUM_BODY_TYPES && mBodyTypeLoaded[bodyType];
    }
    void SetBodyTypeLoaded(int32_t bodyType, bool loaded) {
        if (bodyType >= 0 && bodyType < NUM_BODY_TYPES) mBodyTypeLoaded[bodyType] = loaded;
    }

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
    bool mBodyTypeLoaded[NUM_BODY_TYPES] = {};
    tZombieCreator mCreator = nullptr;
    int32_t mCreateRequests = 0;
};
