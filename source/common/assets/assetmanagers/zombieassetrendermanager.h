// The zombie manager's render pass: once a frame, the rendering zombies fill their render records
// for the main view, and the counts of zombies drawn per shadow cascade go to the profiler.
#pragma once

#include <cstdint>

class cRenderView;
class cZombieManager;

class cZombieAssetRenderManager {
public:
    static constexpr int32_t RENDER_RECORD_BYTES = 72;
    static constexpr int32_t NUM_SHADOW_CASCADES = 4;
    static constexpr int32_t MAIN_VIEW_KIND = 14;

    explicit cZombieAssetRenderManager(cZombieManager* zombies);

    // Returns how many zombies were drawn; nothing when zombie rendering is off or no zombie renders.
    int32_t Render(cRenderView* const* views, int32_t viewCount, int32_t frame);
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // The batch's dynamic model instance: -1 for none.
    int32_t GetModelInstance() const { return mModelInstance; }
    int32_t GetLastCascadeCount(int32_t cascade) const {
        return cascade >= 0 && cascade < NUM_SHADOW_CASCADES ? mCascadeCounts[cascade] : 0;
    }

private:
    cZombieManager* mZombies;
    int32_t mModelInstance = -1;
    bool mEnabled = true;
    int32_t mCascadeCounts[NUM_SHADOW_CASCADES] = {};
};
