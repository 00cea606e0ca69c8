// The game's answers of the handler services for the level's zones and their static props.
#include "source/common/ai/gameservices/handlerservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonefile.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {
// The level of the scene the handlers run for.
cLevel* LevelOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetLevel() : nullptr;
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

uint32_t cGameHandlerServices::GetStaticPropRecordFlags(const cProp* prop) {
    cLevel* level = LevelOf(mScene);
    int32_t zone = -1, instance = -1;
    if (level == nullptr || level->GetStreamingWorld() == nullptr || !level->LocateZoneStaticProp(prop, &zone, &instance))
        return 0;
    const tModelInstanceRecord* record = FindStaticPropRecord(*level->GetStreamingWorld(), zone, instance);
    return record != nullptr ? record->mFlags : 0;
}
