// The small world objects' model animation and effects.
#include "source/common/ai/gameservices/worldobjectservices.h"

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"

namespace {

// Serves the small world objects from one process-wide instance that keeps no state of its own.
// Questions about animation and bounds are read from the prop's model instance, effects go to the
// game scene's AI manager, and the watch face comes from the front end's screen manager. These are
// looked up anew on each call, so the instance can be installed before any of them exists and then
// answers with 0, false, -1 or an empty reference.
cGameWorldObjectServices gWorldObjectServices;

cAIManager* GameSceneAI() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

float cGameWorldObjectServices::GetAnimationLength(const cDynamicProp& prop) {
    float length = 0.0f;
    return prop.GetModelAnimationTimes(nullptr, &length) ? length : 0.0f;
}

void cGameWorldObjectServices::SetAnimationLooping(cDynamicProp& prop, bool looping) {
    cAnimationPoser* poser = prop.mModelInstance != nullptr ? prop.mModelInstance->GetPoser() : nullptr;
    if (poser != nullptr) poser->mLooping = looping ? 1 : 0;
}

// Joins the boxes of the node's meshes first and moves the result into the world once. Meshes
// spanning heights 0 to 1 and 0.5 to 2 give 0 to 2, which an unrotated, unscaled prop standing at
// height 3 turns into 3 to 5. low and high are written only on success, so the caller must test
// the result before using them.
bool cGameWorldObjectServices::GetNodeHeightBounds(const cDynamicProp& prop, int32_t node, float& low, float& high) {
    const cTransModel* model = prop.mModelInstance;
    if (model == nullptr || node < 0 || node >= model->GetNumNodes()) return false;
    tModelBox box;
    for (int32_t i = 0; i < model->GetNumMeshes(); ++i) {
        const tModelMesh* mesh = model->GetMesh(i);
        if (mesh == nullptr || mesh->mNode != node) continue;
        tModelBox own;
        own.mMin = mesh->mBoxMin;
        own.mMax = mesh->mBoxMax;
        box.Add(own);
    }
    if (box.IsEmpty()) return false;
    const tModelBox world = box.Transformed(prop.GetWorldMatrix());
    low = world.mMin.y;
    high = world.mMax.y;
    return true;
}

int32_t cGameWorldObjectServices::SpawnEffect(int32_t effectId, const COORD3& point) {
    cAIManager* ai = GameSceneAI();
    if (ai == nullptr) return -1;
    const int32_t handle = ai->SpawnEffect(effectId, nullptr, -1, point.x, point.y, point.z, 0, -1);
    // The AI manager answers 0 for an id beyond its table: no effect either.
    return handle > 0 ? handle : -1;
}

// Negative handles are ignored, so the -1 of a failed SpawnEffect can be passed here unchecked.
void cGameWorldObjectServices::StopEffect(int32_t handle) {
    if (cAIManager* ai = GameSceneAI(); ai != nullptr && handle >= 0) ai->StopEffect(handle);
}

tObjectReference cGameWorldObjectServices::GetWatchMarkerSource() {
    tObjectReference marker;
    const cFEScreenManager* screens = cFEScreenManager::Get();
    const cScene* scene = GetGameServicesScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (screens == nullptr || screens->GetWatchFace() == nullptr || actors == nullptr) return marker;
    marker.SetActor(actors->GetPlayer(scene->GetLocalUserPlayer()));
    return marker;
}

// A constant is pushed even without a watch face, with -1 as the viewport, so that the
// PopShaderConstants after the draw has a push to match in either case.
void cGameWorldObjectServices::PushSelfIllumination(uint32_t name) {
    const cFEScreenManager* screens = cFEScreenManager::Get();
    const bool face = screens != nullptr && screens->GetWatchFace() != nullptr;
    PushRenderTargetConstant(name, face ? cFEScreenManager::WATCH_FACE_VIEWPORT : -1);
}

void cGameWorldObjectServices::PopShaderConstants() { PopRenderTargetConstant(); }

void InstallWorldObjectServices() { SetWorldObjectServices(&gWorldObjectServices); }

// Clears the services only while this instance is the installed one; another set installed since
// then stays in place.
void RemoveWorldObjectServices() {
    if (&GetWorldObjectServices() == &gWorldObjectServices) SetWorldObjectServices(nullptr);
}

// The prop's kind is not tested here: whatever prop the caller reports counts towards the clothing
// rack collection.
void cGameWorldObjectServices::OnFullTurn(cDynamicProp& prop) {
    ReportPrestigeCollection(cPlayerDataTracker::COLLECTION_CLOTHING_RACKS, prop);
}
