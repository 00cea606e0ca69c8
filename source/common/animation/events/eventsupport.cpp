// The event classes' shared reach into the scene and their one way out for broadcasts.
#include <atomic>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/scenecomponents.h"

namespace {

// Looks up a scene's managers for the event classes, sends their broadcasts and counts what they
// do. The lookups pass null along, so a missing actor, scene or manager ends as a null result that
// callers test once. An actor's event goes through SendFromActor, which turns remote actors away
// and hands the rest to SendFromScene, while a zombie's event goes straight to SendFromScene. The
// counters are atomic and feed GetAnimEventTally.
std::atomic<int64_t> gSent{0};
std::atomic<int64_t> gRemoteRefused{0};
std::atomic<int64_t> gHits{0};
std::atomic<int64_t> gSpawns{0};
std::atomic<int64_t> gLayerSwitches{0};

}  // namespace

tAnimEventTally GetAnimEventTally() {
    // Each counter is loaded on its own, so a count that rises between two loads can leave the
    // totals slightly out of step with each other.
    return {gSent.load(), gRemoteRefused.load(), gHits.load(), gSpawns.load(), gLayerSwitches.load()};
}

namespace animevents {

cScene* SceneOf(const cGameActor* actor) { return actor != nullptr ? actor->GetGameScene() : nullptr; }
cScene* SceneOf(const cZombieInfo* zombie) { return zombie != nullptr ? zombie->mScene : nullptr; }
cAIManager* AIManagerOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cEnvironmentManager* EnvironmentOf(const cScene* scene) {
    cAIManager* ai = AIManagerOf(scene);
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}
cZombieManager* ZombieManagerOf(const cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

bool IsLocalActor(const cGameActor* actor) { return actor != nullptr && !actor->IsRemote(); }

bool SendFromScene(cScene* scene, cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    cAIManager* ai = AIManagerOf(scene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return false;
    broadcasts->Broadcast(event, sourceFile, line);
    // Reached only after a broadcast manager was found, so true means the event was handed over,
    // not that anything acted on it.
    ++gSent;
    return true;
}

bool SendFromActor(cGameActor* actor, cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    if (actor == nullptr) return false;
    if (actor->IsRemote()) {
        // Only remote actors count as refused; a null actor has already returned false uncounted.
        ++gRemoteRefused;
        return false;
    }
    return SendFromScene(actor->GetGameScene(), event, sourceFile, line);
}

float SceneSeconds(const cGameActor* actor) { return actor != nullptr ? actor->GetStatusInfo().Now() : 0.0f; }

int32_t GameTimeInFrames(const cGameActor* actor) {
    return cPlayerContext(actor != nullptr ? actor->GetGameScene() : nullptr).GetTimeInFrames();
}

void CountHit() { ++gHits; }
// A spawn goes out as the prop's creation broadcast.
void CountSpawn() {
    ++gSpawns;
    ++gSent;
}
void CountLayerSwitch() { ++gLayerSwitches; }

}  // namespace animevents
