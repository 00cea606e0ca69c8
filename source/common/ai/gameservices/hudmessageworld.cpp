// The HUD's message feed answered by the game scene's story clock, mission manager and level.
#include "source/common/ai/gameservices/hudmessageworld.h"

#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Answers the message queue's questions about the story clock, missions, level, tutorials and
// survivors, and passes its cues and reactions on to the audio manager and the event hub. Each
// call finds its manager afresh through the current scene's AI manager, so no pointer survives a
// change of scene. Questions fall back to a neutral value when a manager is missing, and requests
// are dropped. InstallHudMessageWorld makes this object the queue's default world and
// RemoveHudMessageWorld takes it away again.
cGameHudMessageWorld gHudMessages;
constexpr int32_t SPECIAL_MISSION_TYPE = 5;

const cTimeManager* Clock() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetTimeManager() : nullptr;
}

cMissionManager* Missions() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

}  // namespace

int32_t cGameHudMessageWorld::GetSecondsUntilStoryEnd() {
    const cTimeManager* clock = Clock();
    // The fallback 0 also stands for "no clock", so a 0 alone does not prove that the story time
    // has run out.
    return clock != nullptr ? clock->GetSecondsUntilStoryEnd() : 0;
}

int32_t cGameHudMessageWorld::GetMinutesOfRemainingHour() {
    const cTimeManager* clock = Clock();
    return clock != nullptr ? clock->GetMinutesOfRemainingHour() : 0;
}

int32_t cGameHudMessageWorld::GetWholeSeconds() {
    const cTimeManager* clock = Clock();
    return clock != nullptr ? clock->GetWholeSeconds() : 0;
}

int32_t cGameHudMessageWorld::GetCurrentLevel() {
    cAIManager* ai = GetGameServicesAI();
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    // Without a level the answer is LEVEL_NONE, not the 0 that the clock and module queries fall
    // back to.
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE;
}

int32_t cGameHudMessageWorld::GetModule() {
    const cMissionManager* missions = Missions();
    return missions != nullptr ? missions->GetCurrentModule() : 0;
}

cHudMessageWorld::eMissionState cGameHudMessageWorld::GetMissionState(uint32_t nameHash) {
    cMissionManager* missions = Missions();
    const cMission* mission = missions != nullptr ? missions->FindMissionByHash(nameHash) : nullptr;
    // A hash that matches no mission and a missing mission manager both read as MISSION_NONE; a
    // mission that was found is either finished or open.
    if (mission == nullptr) return MISSION_NONE;
    return mission->IsFinished() ? MISSION_FINISHED : MISSION_OPEN;
}

bool cGameHudMessageWorld::GetSpecialMission(int32_t* displayName, int32_t* secondsRemaining) {
    cMissionManager* missions = Missions();
    if (missions == nullptr) return false;
    // Read once before the loop, through this class's own clock query, so it is 0 when there is no
    // clock.
    const int32_t now = GetWholeSeconds();
    const tSortedMissionList& active = missions->GetActiveList();
    // The first match in list order wins: with kinds 2, 5, 5 the second entry is reported and the
    // third is never looked at. Null entries are skipped.
    for (int32_t n = 0; n < active.mCount; ++n) {
        const cMission* mission = active.mEntries[n];
        if (mission == nullptr || mission->mKind != SPECIAL_MISSION_TYPE) continue;
        *displayName = mission->mDefinition != nullptr ? mission->mDefinition->mDisplayName : 0;
        *secondsRemaining = mission->GetSecondsRemaining(now);
        // Both outputs are written only on this path and without a null test, so the caller must
        // pass valid pointers and read them only after true.
        return true;
    }
    return false;
}

void cGameHudMessageWorld::PostCue(const char* name) {
    // A null or empty name posts nothing, so a message without a cue can be passed straight
    // through.
    if (name != nullptr && name[0] != '\0') cAudioManager::Instance().PostEventByName(name);
}

void cGameHudMessageWorld::RaiseReaction(int32_t id, int32_t value) {
    cAIManager* ai = GetGameServicesAI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    // Without a hub the reaction is dropped, not kept for later.
    if (av == nullptr) return;
    tAVEventData event(id);
    // The value travels in the event's first word, where listeners for this id have to look for
    // it.
    event.mValues[0] = value;
    av->DispatchEvent(event);
}

// The tutorial manager's own filter holds the switches, the seen marks, the arena and the stopped clock.
bool cGameHudMessageWorld::RequestTutorial(int32_t id) {
    cAIManager* ai = GetGameServicesAI();
    // The member is fetched by index as a general type, so the cast checks what it really is. A
    // null member stays null through dynamic_cast and ends as false below.
    cTutorialManager* tutorials = ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr;
    return tutorials != nullptr && tutorials->RequestTutorial(id, false, 0, 0.0f);
}

// Having a connected mesh is the whole test; the number of peers is not looked at.
bool cGameHudMessageWorld::IsNetworkGameConnected() { return GetConnectedMesh() != nullptr; }

// The peers' player names come with the session's peer list; until then the partner reads "NO-PEER".
bool cGameHudMessageWorld::GetPartnerName(char*, size_t) { return false; }  // neutral until online sessions

bool cGameHudMessageWorld::IsRemotePlayer(const void* actor) {
    // The word is cast and read directly, without the scene lookup GetSurvivorName makes, so
    // callers must pass a game actor or null.
    return actor != nullptr && static_cast<const cGameActor*>(actor)->IsRemote();
}

bool cGameHudMessageWorld::IsDialoguePending() {
    cAIManager* ai = GetGameServicesAI();
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    return dialogue != nullptr && dialogue->IsDialoguePending();
}

bool cGameHudMessageWorld::GetSurvivorName(const void* survivor, char* out, size_t size) {
    // The event's word is read only as one of the scene's NPCs: a sender that put a number there
    // (the survivor broadcast's type) names nobody.
    const cScene* scene = GetGameServicesScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const cGameActor* actor = static_cast<const cGameActor*>(survivor);
    // This lookup must stay ahead of the first read through actor: until the actor manager
    // recognises the pointer, it may be a plain number.
    if (actors == nullptr || actors->GetNPCIndex(actor) < 0) return false;
    const cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
    // With size 0 there is no room even for the terminator, so the call fails instead of reporting
    // a name it could not write.
    if (npc == nullptr || size == 0) return false;
    // A long name is cut to fit and still terminated: size 8 keeps seven characters. The "%s"
    // keeps a percent sign in a name from being read as a format.
    std::snprintf(out, size, "%s", npc->mAIPart.mSpawnName);
    return true;
}

// The world is set on the queue's class, not on one queue, so it is the default for queues in
// every scene.
void InstallHudMessageWorld() { cMissionTimerDisplay::SetDefaultWorld(&gHudMessages); }

void RemoveHudMessageWorld() { cMissionTimerDisplay::SetDefaultWorld(nullptr); }
