// The zombie render pass over the frame's views.
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/zombiemanager.h"
#include "source/common/core/profilecounter.h"
#include "source/common/render/renderview.h"

namespace {

constexpr const char* CASCADE_COUNTERS[cZombieAssetRenderManager::NUM_SHADOW_CASCADES] = {
    "Zombies Rendered CSM0", "Zombies Rendered CSM1", "Zombies Rendered CSM2", "Zombies Rendered CSM3"};

}  // namespace

cZombieAssetRenderManager::cZombieAssetRenderManager(cZombieManager* zombies) : mZombies(zombies) {}

int32_t cZombieAssetRenderManager::Render(cRenderView* const* views, int32_t viewCount, int32_t) {
    const int32_t zombies = mZombies != nullptr ? mZombies->GetUpdatingCount() : 0;
    if (!mEnabled || zombies <= 0) return 0;
    const cRenderView* main = nullptr;
    for (int32_t i = 0; views != nullptr && i < viewCount; ++i) {
        if (views[i] != nullptr && views[i]->GetIndex() == MAIN_VIEW_KIND) {
            main = views[i];
            break;
        }
    }
    if (main == nullptr) {
        dbAssert(false && "How come we don't have the main viewport?");
        return 0;
    }
    int32_t drawn = 0;
    for (int32_t i = 0; i < zombies; ++i)
        if (mZombies->GetUpdatingZombie(i) != nullptr) ++drawn;
    // No shadow renderer takes zombies yet, so no cascade holds any.
    for (int32_t cascade = 0; cascade < NUM_SHADOW_CASCADES; ++cascade) {
        mCascadeCounts[cascade] = 0;
        AddSubmitValue(CASCADE_COUNTERS[cascade], static_cast<float>(mCascadeCounts[cascade]));
    }
    return drawn;
}
