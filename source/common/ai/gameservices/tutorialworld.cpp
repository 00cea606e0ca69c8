// The tutorial manager's questions answered by the game scene, its clock, level, session and
// broadcasts.
#include "source/common/ai/gameservices/tutorialworld.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/inputdevice.h"
#include "source/common/core/scene.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/online/onlinesession.h"

namespace {

// A single object with static storage, because the tutorial manager is given its address. The
// methods below look up the scene, AI manager and options on the call itself, and where one is
// missing they fall back to a quiet answer: not over, not suppressed, player 0, nothing sent.
cGameTutorialWorld gWorld;

// Null without an AI manager, so callers test the result before reading the clock.
cTimeManager* Clock() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetTimeManager() : nullptr;
}

}  // namespace

// A static query of the time manager, so unlike IsGameOver it needs no clock instance.
bool cGameTutorialWorld::IsStoryHalted() { return cTimeManager::IsStoryHalted(); }

bool cGameTutorialWorld::IsGameOver() {
    const cTimeManager* clock = Clock();
    return clock != nullptr && clock->mGameOver;
}

int32_t cGameTutorialWorld::GetCurrentLevel() {
    cAIManager* ai = GetGameServicesAI();
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE;
}

// The session's count is used for online co-op alone; otherwise there is 1 player, whatever else
// is running.
int32_t cGameTutorialWorld::GetSessionPlayers() { return IsOnlineCoop() ? GetSessionPlayerCount() : 1; }

int32_t cGameTutorialWorld::GetLocalPlayer() {
    const cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

// The host, or an offline game, may close any page; another machine just the pages its own player
// opened. A client whose local player is 2 may close a page opened by 2 but not one opened by 0.
bool cGameTutorialWorld::MayClosePage(int32_t opener) { return IsHostOrOffline() || opener == GetLocalPlayer(); }

// The time arrives in seconds and leaves in whole milliseconds, the fraction cut off: 2.5 becomes
// 2500.
void cGameTutorialWorld::ShowHeadsUpMessage(int32_t stringId, float seconds) {
    cAIManager* ai = GetGameServicesAI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr) return;
    // The HUD message feed's entry: the text, no icon, kind 4 and how long it stays.
    const tAIWord values[] = {static_cast<tAIWord>(stringId), 0, cTutorialManager::ENTRY_KIND,
                              static_cast<tAIWord>(seconds * 1000.0f)};
    // The 4 is the length of the array above and must change with it, and the order of the values
    // is the order in which the event's receiver reads them.
    av->DispatchEvent(tAVValuesEvent(cDoor::HUD_MESSAGE_EVENT, values, 4));
}

// Packs the page's id, value and time into one info record and sends it as a negotiation step. The
// time stays in seconds here, unlike in ShowHeadsUpMessage.
void cGameTutorialWorld::SendPageStep(int32_t action, int32_t player, int32_t id, int32_t value, float seconds) {
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    tTutorialInfo info;
    info.mTutorialType = id;
    info.mStringId = value;
    info.mTimer = seconds;
    cNegotiateOperationBroadcastEvent step;
    // The record is passed by address; it is declared before the step and lives until the
    // broadcast has returned.
    step.SetKind2(player, action, &info);
    broadcasts->Broadcast(step, __FILE__, __LINE__);
}

bool cGameTutorialWorld::IsInSpecialState(const cGameActor* actor) {
    return actor != nullptr && actor->IsBusyWithSpecialState();
}

bool cGameTutorialWorld::IsRiding(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().IsRidingVehicleOrPushable();
}

bool cGameTutorialWorld::IsOfItemKind(const cProp* prop, int32_t kind) { return IsItem(prop, kind); }

// A dynamic_cast of a null pointer gives null, so a null prop and a prop that isn't dynamic both
// answer false. The extension is tested before its queries are read, as a dynamic prop may have
// none.
bool cGameTutorialWorld::IsGameObjectOfKind(const cProp* prop, int32_t kind) {
    const auto* dynamic = dynamic_cast<const cDynamicProp*>(prop);
    return dynamic != nullptr && dynamic->GetExtension() != nullptr && dynamic->GetExtension()->GetQueries().Has(kind);
}

// The HUD's queue holds tutorials back between its events 139 and 140.
bool cGameTutorialWorld::AreTutorialsSuppressed() {
    cAIManager* ai = GetGameServicesAI();
    const cMissionTimerDisplay* hud = ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
    // Without a HUD nothing holds tutorials back.
    return hud != nullptr && hud->IsSuppressed();
}

// Asks whether the option is off, so missing options answer false and tutorials stay on.
bool cGameTutorialWorld::IsTutorialOptionOff() {
    const cGameOptions* options = cGameOptions::Instance();
    return options != nullptr && options->mTutorials == 0;
}

bool cGameTutorialWorld::UsesAlternativeControls() {
    const cGameOptions* options = cGameOptions::Instance();
    // The range is tested before the device is looked up: NO_CONTROLLER is the exclusive upper
    // bound, so neither it nor a negative index reaches GetDeviceKind.
    return options != nullptr && options->mController >= 0 && options->mController < cGameOptions::NO_CONTROLLER &&
           cController::GetDeviceKind(options->mController) == DEVICE_KIND_PAD;
}

void InstallTutorialWorld() { cTutorialManager::SetDefaultWorld(&gWorld); }
// Clears the default world whichever one is set at the time.
void RemoveTutorialWorld() { cTutorialManager::SetDefaultWorld(nullptr); }
