// The message HUD answered by the game scene's AI manager, its clock and cinematics, and the front end's
// loading screen.
#include "source/common/ai/gameservices/hudmessagesworld.h"

#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/online/onlinesession.h"

namespace {

cGameHudMessagesWorld gHudMessages;
constexpr int32_t SURVIVOR_CONVERSATION = 30;

cAVManager* Hub() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

// The event's word is read only as one of the scene's NPCs: a sender that put a number there names
// nobody.
const cGameActor* SceneNPC(const void* object) {
    const cScene* scene = GetGameServicesScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const auto* actor = static_cast<const cGameActor*>(object);
    if (actors == nullptr || actor == nullptr || actors->GetNPCIndex(actor) < 0) return nullptr;
    return actor;
}

}  // namespace

cMissionTimerDisplay* cGameHudMessagesWorld::GetQueue() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
}

void cGameHudMessagesWorld::Listen(cAVListener* listener, bool on) { ListenToGameEventHub(listener, on); }

bool cGameHudMessagesWorld::IsLoadingActive() {
    const cFEScreenManager* fe = cFEScreenManager::Get();
    return fe != nullptr && fe->IsLoadingActive();
}

bool cGameHudMessagesWorld::IsExclusiveCinematicPlaying() {
    const cScene* scene = GetGameServicesScene();
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying();
}

float cGameHudMessagesWorld::GetNow() {
    const cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Count-down 0 runs to the early deadline mark, 1 to the late one.
int32_t cGameHudMessagesWorld::GetCountdownSeconds(int32_t which) {
    cAIManager* ai = GetGameServicesAI();
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    return clock != nullptr ? clock->GetSecondsUntilDeadlineHour(which == 0) : 0;
}

bool cGameHudMessagesWorld::IsNetworkGameConnected() { return GetConnectedMesh() != nullptr; }

// The peers' player names come with the session's peer list; until then a peer reads "NO-PEER".
bool cGameHudMessagesWorld::GetNetPlayerName(int32_t, char*, size_t) { return false; }  // neutral until online sessions

bool cGameHudMessagesWorld::IsSurvivorConversation() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr && ai->GetCurrentSpeech().mKind == SURVIVOR_CONVERSATION;
}

bool cGameHudMessagesWorld::GetSurvivorCard(const void* survivor, char* name, size_t size, int32_t* age) {
    const cGameActor* actor = SceneNPC(survivor);
    const cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || size == 0) return false;
    std::snprintf(name, size, "%s", npc->mAIPart.mSpawnName);
    // The survivors' persistent records keep no age: the card reads 0.
    if (age != nullptr) *age = 0;
    return true;
}

void cGameHudMessagesWorld::PlayActorCue(const void* actor, const char* name) {
    const cGameActor* speaker = actor != nullptr ? SceneNPC(actor) : nullptr;
    if (actor == nullptr) {
        cScene* scene = GetGameServicesScene();
        speaker = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    }
    PlayCharacterAudioEvent(name, speaker);
}

void cGameHudMessagesWorld::DispatchAVEvent(int32_t id, int32_t value) {
    cAVManager* hub = Hub();
    if (hub == nullptr) return;
    tAVEventData event(id);
    event.mValues[0] = value;
    hub->DispatchEvent(event);
}

void InstallHudMessagesWorld() { cFEIGHudMessages::SetDefaultWorld(&gHudMessages); }

void RemoveHudMessagesWorld() { cFEIGHudMessages::SetDefaultWorld(nullptr); }
