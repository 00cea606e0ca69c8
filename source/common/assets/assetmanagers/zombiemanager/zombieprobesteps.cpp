// The zombie manager's part in the zombies' probes and their debug drawing: the probe phantom the box
// probes cast in, and the drawing pass of the updating zombies.
#include <cmath>

#include "platform/physics/physics.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"

void cZombieManager::PlaceProbePhantom(const cZombieInfo& zombie) {
    if (mProbePhantom == nullptr) {
        if (physics::cWorld::Get() == nullptr) return;
        mProbePhantom = new cZombieAabbPhantom();
        mProbePhantom->Construct(mScene);
    }
    const float heading = zombie.GetHeading();
    mProbePhantom->Update(zombie.GetPosition(), COORD3(std::sin(heading), 0.0f, std::cos(heading)));
}

void cZombieManager::ReleaseProbePhantom() {
    delete mProbePhantom;
    mProbePhantom = nullptr;
}

void cZombieManager::DrawZombieDebug() {
    const bool wanted = gConfig.zombie_show_heading || gConfig.zombie_show_debug_info || gConfig.npc_show_debug_info ||
                        gConfig.zombie_plot_zombie_in_grapple_window || gConfig.zombie_render_skeleton;
    if (!wanted) return;
    for (int32_t n = 0; n < mUpdatingCount; ++n)
        if (mUpdating[n] != nullptr) mUpdating[n]->DrawDebug(mScene);
}
