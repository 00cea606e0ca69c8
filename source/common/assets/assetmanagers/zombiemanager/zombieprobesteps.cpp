// The zombie manager's part in the zombies' probes and their debug drawing: placing the level's phantom
// the box probes and ledge queries cast in, and the drawing pass of the updating zombies.
#include <cmath>

#include "platform/physics/physics.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"

void cZombieManager::PlaceProbePhantom(const cZombieInfo& zombie) {
    if (mAabbPhantom == nullptr || mAabbPhantom->GetPhantom() == nullptr) {
        if (physics::cWorld::Get() == nullptr) return;
        delete mAabbPhantom;
        mAabbPhantom = new cZombieAabbPhantom();
        mAabbPhantom->Construct(mScene);
    }
    const float heading = zombie.GetHeading();
    mAabbPhantom->Update(zombie.GetPosition(), COORD3(std::sin(heading), 0.0f, std::cos(heading)));
}

void cZombieManager::DrawZombieDebug() {
    const bool wanted = gConfig.zombie_show_heading || gConfig.zombie_show_debug_info || gConfig.npc_show_debug_info ||
                        gConfig.zombie_plot_zombie_in_grapple_window || gConfig.zombie_render_skeleton;
    if (!wanted) return;
    for (int32_t n = 0; n < mUpdatingCount; ++n)
        if (mUpdating[n] != nullptr) {
            mUpdating[n]->DrawDebug(mScene);
            ++mDebugDrawCount;
        }
}
