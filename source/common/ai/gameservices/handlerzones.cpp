// The game's answers of the handler services for the level's zones and their static props.
#include "source/common/ai/gameservices/handlerservices.h"

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {
// The level of the scene the handlers run for.
cLevel* LevelOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetLevel() : nullptr;
}

// The loaded model behind the prop's instance (the instance itself when it is no copy); null without one.
const cModel* LoadedModelOf(const cProp* prop) {
    const cModel* instance = prop != nullptr ? prop->mModelInstance : nullptr;
    if (instance == nullptr) return nullptr;
    return instance->GetModel() != nullptr ? instance->GetModel() : instance;
}

cZone* LoadedZone(cScene* scene, int32_t zone) {
    cLevel* level = LevelOf(scene);
    cZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    return zones != nullptr ? zones->GetZone(zone) : nullptr;
}
}  // namespace

bool cGameHandlerServices::IsZoneLoaded(int32_t zone) { return LoadedZone(mScene, zone) != nullptr; }

int32_t cGameHandlerServices::GetZoneStaticPropCount(int32_t zone) {
    const cZone* owner = LoadedZone(mScene, zone);
    return owner != nullptr ? owner->GetNumStaticProps() : 0;
}

// Only an instance that has streamed in has a prop: one still streaming has no model to break.
cProp* cGameHandlerServices::GetZoneStaticProp(int32_t zone, int32_t index) {
    cLevel* level = LevelOf(mScene);
    return level != nullptr ? level->GetZoneStaticProp(zone, index) : nullptr;
}

int32_t cGameHandlerServices::GetCollisionMeshCount(const cProp* prop) {
    const cModel* model = LoadedModelOf(prop);
    if (model == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < model->GetNumMeshes(); ++i)
        if (model->GetMesh(i) != nullptr && model->GetMesh(i)->mCollision) ++count;
    const tModelArchiveData* archive = model->GetArchiveData();
    if (archive != nullptr && archive->mCollisionMeshes != nullptr) count += archive->mNumCollisionMeshes;
    return count;
}

int32_t cGameHandlerServices::GetRenderMeshCount(const cProp* prop) {
    const cModel* model = LoadedModelOf(prop);
    return model != nullptr ? model->GetNumMeshes() : 0;
}
