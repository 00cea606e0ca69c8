#include "source/common/ai/gameservices/proppassservices.h"

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/core/game.h"
#include "source/common/core/proximitytracker.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {
cGamePropPassServices gServices;
// What is near the players of the game's scene, written by its prop pass.
cProximityTracker gNearby;
}  // namespace

cProximityTracker& GetGameProximityTracker() { return gNearby; }

void cGamePropPassServices::GetFrame(cEnvironmentManager& manager, tPropPassFrame& frame) {
    // The local player, the reference point without a level and the camera without a view.
    cPropPassServices::GetFrame(manager, frame);
    cScene* scene = manager.GetScene();
    if (scene == nullptr) return;
    frame.mCinematic = scene->IsCinematicActive();
    if (scene == GetGameServicesScene()) {
        frame.mNearby = &gNearby;
        frame.mLocalIndex = scene->GetLocalUserPlayer();
    }
    const cMinigamesAssetManager* minigames = scene->GetMinigamesAssetManager();
    frame.mArena = minigames != nullptr && minigames->IsActiveOrMinigameRunning();
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    if (view != nullptr) {
        // A copy: the pass looks from where the cinematic camera will put the view, without moving it.
        cCameraRecord camera = view->GetCamera();
        cCinematicManager* cinematics = scene->GetCinematicManager();
        if (frame.mCinematic && cinematics != nullptr) cinematics->ApplyCameraToView(&camera, false);
        frame.mCamera = camera.mPosition;
    }
    frame.mShowCount = gPropDebugDisplay.mPropInfo;
    const cLevel* level = cLevel::Instance();
    if (level == nullptr) return;
    frame.mReference = level->GetFocus();
    const int32_t id = level->GetLevelId();
    frame.mTuning[0] = cLevel::GetTuningA(id);
    frame.mTuning[1] = cLevel::GetTuningB(id);
    frame.mTuning[2] = cLevel::GetTuningC(id);
}

void InstallPropPassServices() { SetPropPassServices(&gServices); }
void RemovePropPassServices() { SetPropPassServices(nullptr); }
