// The level's prop services.
#include "source/common/ai/gameservices/levelservices.h"

#include "source/common/ai/gameservices/maincameraview.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/levelplacements.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"

namespace {

cEnvironmentManager* EnvironmentOf(const cLevel& level) {
    cScene* scene = level.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

struct tPropCounts {
    int32_t mProps = 0;
    int32_t mWithGameObject = 0;
    int32_t mWithBody = 0;
    int32_t mOfKind[NUM_GAMEOBJECT_KINDS] = {};
};

tPropCounts CountDynamicProps(const cEnvironmentManager& environment) {
    tPropCounts counts;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cProp* prop = environment.GetPropInSlot(slot);
        cDynamicProp* dynamic = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
        if (dynamic == nullptr) continue;
        ++counts.mProps;
        if (const cDynamicPropExtension* extension = dynamic->GetExtension()) {
            ++counts.mWithGameObject;
            if (extension->GetType() >= 0 && extension->GetType() < NUM_GAMEOBJECT_KINDS)
                ++counts.mOfKind[extension->GetType()];
        }
        if (dynamic->GetPhysicsObject() != nullptr) ++counts.mWithBody;
    }
    return counts;
}

}  // namespace

int32_t PreloadLevelProp(cEnvironmentManager& environment, const char* name) {
    if (name == nullptr || environment.GetNumPreloadedProps() >= cEnvironmentManager::MAX_PRELOADED_PROPS) return -1;
    // Out of sight below the level, under the next id of the owner every machine shares.
    tPropSpawnRequest request;
    request.Set(name, COORD3(0.0f, -50.0f, 0.0f),
                tPropSpawnRequest::FLAG_NOT_LOCAL_COPY | tPropSpawnRequest::FLAG_PASS_ON, 0);
    request.SetInstanceId(PROP_SHARED_OWNER, environment.GetNextRawInstanceId(PROP_SHARED_OWNER));
    const int32_t id = environment.RequestSpawnProp(request, "environmentmanager", __LINE__);
    if (id != -1) environment.AddPreloadedProp(id);
    return id;
}

int32_t SpawnLevelItemPlacements(cLevel& level) {
    cEnvironmentManager* environment = EnvironmentOf(level);
    cScene* scene = level.GetScene();
    cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    if (environment == nullptr || layout == nullptr) return 0;
    tLevelPlacementSource source;
    const cFlow* flow = cFlow::Instance();
    source.mGameShowFlow = flow != nullptr && flow->IsGameshowFlowActive();
    source.mReferencePoint = level.GetFocus();
    source.mTuning[0] = cLevel::GetTuningA(level.GetLevelId());
    source.mTuning[1] = cLevel::GetTuningB(level.GetLevelId());
    source.mTuning[2] = cLevel::GetTuningC(level.GetLevelId());
    source.mHostOrOffline = IsHostOrOffline();
    // Whether the co-op session has ever held two players is the online side's to say (online, 31);
    // until it does, a client spawns no placements of its own and takes the host's.
    source.mCoopSessionHeldTwoPlayers = false;
    // The layout's top-level objects in file order, a batch at a time, so both machines of a session
    // hand out their ids alike.
    constexpr int32_t BATCH = 64;
    cAssetFactoryObject* batch[BATCH];
    int32_t sent = 0;
    for (cAssetFactoryObject* object = layout->GetRoot(); object != nullptr;) {
        int32_t count = 0;
        for (; object != nullptr && count < BATCH; object = object->GetNextSibling()) batch[count++] = object;
        source.mObjects = batch;
        source.mNumObjects = count;
        sent += environment->SpawnLevelPlacements(source, SPAWN_PLACEMENTS_AT_OBJECT_CREATION);
    }
    const tPropCounts counts = CountDynamicProps(*environment);
    dbLog("[LOAD] Item placements: %d sent, %d dynamic props, %d with a game object, %d with a body\n", sent,
          counts.mProps, counts.mWithGameObject, counts.mWithBody);
    // What the game objects are, so a run shows which kinds of prop its level brought to life.
    for (int32_t kind = 0; kind < NUM_GAMEOBJECT_KINDS; ++kind)
        if (counts.mOfKind[kind] > 0)
            dbLog("[LOAD] Item placements: %d %s\n", counts.mOfKind[kind], GetGameObjectTypeName(kind));
    // The level's trigger volumes come with its world objects, which are registered before the props.
    int32_t volumes = 0;
    for (int32_t i = 0; i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i)
        if (environment->GetTriggerVolume(i) != nullptr) ++volumes;
    dbLog("[LOAD] Trigger volumes: %d registered\n", volumes);
    return sent;
}

void AnswerLevelPropServices(tLevelServices& services) {
    // The environment manager keeps no prop pool of its own to reset as a level begins: its props live
    // in the slots, which the level's unload empties.
    services.mResetPropPool = nullptr;
    services.mSpawnItemPlacements = [](void* context) { SpawnLevelItemPlacements(*static_cast<cLevel*>(context)); };
    services.mPreloadProp = [](void* context, const char* name) {
        cEnvironmentManager* environment = EnvironmentOf(*static_cast<cLevel*>(context));
        if (environment == nullptr) return;
        const int32_t id = PreloadLevelProp(*environment, name);
        if (id == -1)
            dbLog("[LOAD] Preloaded prop %s: not spawned\n", name);
        else
            dbLog("[LOAD] Preloaded prop %s: instance 0x%x (%d preloaded)\n", name, static_cast<uint32_t>(id),
                  environment->GetNumPreloadedProps());
    };
    services.mDestroyPreloadedProps = [](void* context) {
        if (cEnvironmentManager* environment = EnvironmentOf(*static_cast<cLevel*>(context)))
            environment->DestroyPreloadedProps();
    };
    // The streaming follows the main view's camera, wherever the camera manager puts it; while a
    // cinematic is current, the cinematic's streaming position.
    services.mGetCamera = [](void* context, COORD3* forward, COORD3* target) {
        COORD3 eye(0.0f, 0.0f, 0.0f), look(0.0f, 0.0f, 1.0f);
        GetMainCameraView(eye, look);
        const cScene* scene = context != nullptr ? static_cast<cLevel*>(context)->GetScene() : nullptr;
        const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
        if (cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr)
            eye = cinematics->GetStreamingPosition();
        if (forward != nullptr) *forward = look;
        if (target != nullptr) *target = eye;
    };
    // The level streams in around the players' start, which the mission manager knows.
    services.mGetStartPosition = [](void* context, COORD3* position) {
        const cScene* scene = context != nullptr ? static_cast<cLevel*>(context)->GetScene() : nullptr;
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        if (missions == nullptr || position == nullptr) return false;
        missions->GetStartPoint(*position);
        return true;
    };
    // A level without a zone mask of its own takes the mission manager's flag word of that level.
    services.mGetDefaultZoneMask = [](void* context, int32_t levelId) {
        const cScene* scene = context != nullptr ? static_cast<cLevel*>(context)->GetScene() : nullptr;
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        return missions != nullptr ? missions->GetLevelFlags(levelId) : -1;
    };
    // A transition loads the night variant by the story clock's hour (the debug hour where one is set).
    services.mGetClockHour = [](void* context) {
        const cScene* scene = context != nullptr ? static_cast<cLevel*>(context)->GetScene() : nullptr;
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
        return clock != nullptr ? clock->GetTimeOfDay() / 3600 : 12;
    };
}
