// The zombie manager of a game scene: what the scene drives of it each frame.
#pragma once

#include <cstdint>

class cZombieManager {
public:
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

private:
    bool mBodyTypeLoaded[NUM_BODY_TYPES] = {};
};
