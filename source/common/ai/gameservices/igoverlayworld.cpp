// The in-game overlay's world answered by the game scene, its AI managers and the front end.
#include "source/common/ai/gameservices/igoverlayworld.h"

#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandler.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cGameIGOverlayWorld gWorld;
constexpr int32_t PROLOGUE_MODULE = cMissionTimerDisplay::MODULE_PROLOGUE;

cAVManager* Hub() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

cMissionTimerDisplay* Queue() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
}

cTutorialManager* Tutorials() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr;
}

cGameMode* Mode() {
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    return modes != nullptr ? modes->GetCurrentGameMode() : nullptr;
}

cPlayerDataTracker* Tracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

const cTimeManager* Clock() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetTimeManager() : nullptr;
}

}  // namespace

void cGameIGOverlayWorld::AddAVListener(cAVListener* listener) {
    if (cAVManager* hub = Hub()) hub->AddListener(listener);
}

void cGameIGOverlayWorld::RemoveAVListener(cAVListener* listener) {
    if (cAVManager* hub = Hub()) hub->RemoveListener(listener);
}

void cGameIGOverlayWorld::DispatchAVEvent(int32_t id, int32_t value) {
    cAVManager* hub = Hub();
    if (hub == nullptr) return;
    tAVEventData event(id);
    event.mValues[0] = value;
    hub->DispatchEvent(event);
}

void cGameIGOverlayWorld::PostAVEvent(int32_t id) {
    if (cAVManager* hub = Hub()) hub->PostEvent(id);
}

// The overlay's few cues are logged: they mark the HUD's coming and going.
void cGameIGOverlayWorld::PostAudioEvent(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    dbLog("[FE] IGOverlay cue %s\n", name);
    cAudioManager::Instance().PostEventByName(name);
}

float cGameIGOverlayWorld::GetSceneTime() {
    const cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cGameIGOverlayWorld::IsHudShown() {
    const cGameMode* mode = Mode();
    return mode == nullptr || mode->IsHudShown();
}

void cGameIGOverlayWorld::SetHudShown(bool shown) {
    if (cGameMode* mode = Mode()) mode->SetHudShown(shown);
}

bool cGameIGOverlayWorld::IsExclusiveCinematicPlaying() {
    const cScene* scene = GetGameServicesScene();
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying();
}

bool cGameIGOverlayWorld::IsLoadingActive() {
    const cFEScreenManager* manager = cFEScreenManager::Get();
    return manager != nullptr && manager->IsLoadingActive();
}

bool cGameIGOverlayWorld::IsBlackUnderlayVisible() {
    const cFEScreenManager* manager = cFEScreenManager::Get();
    return manager != nullptr && manager->IsBlackUnderlayVisible();
}

bool cGameIGOverlayWorld::IsSettingOn(eSetting setting) {
    switch (setting) {
        case eSetting::DISABLE_CASEFILES_POPUP: return gConfig.disable_casefiles_popup;
        case eSetting::SOAK_TEST_TIMER_EXPIRED: return gConfig.soak_test_timer_expired_DONT_USE;
        case eSetting::ENABLE_PROLOG_EXPERIENCE: return gConfig.enable_prolog_experience;
        case eSetting::ENABLE_E3_DEMO_EXPERIENCE: return gConfig.enable_e3_demo_experience;
    }
    return false;
}

// The player is in a microgame while the economy AI runs a booth for a local player. The status's other
// markers are set and read by HUD screens (inventory and mission HUDs) that come with the rest of the
// in-game screens.
bool cGameIGOverlayWorld::HasMarker(eMarker marker) {
    if (marker != eMarker::MICROGAME) return false;
    cAIManager* ai = GetGameServicesAI();
    const cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr;
    if (economy == nullptr) return false;
    for (int32_t kind = 1; kind < cEconomyAI::NUM_SLOTS; ++kind) {
        const cMicroGameHandler* handler = economy->GetHandler(kind);
        const cGameActor* actor = handler != nullptr ? handler->GetActor() : nullptr;
        if (economy->GetRunningProp(kind) != nullptr && actor != nullptr && !actor->IsRemote()) return true;
    }
    return false;
}

bool cGameIGOverlayWorld::IsNetworkGame() { return GetConnectedMesh() != nullptr; }

bool cGameIGOverlayWorld::IsHostOrOffline() { return ::IsHostOrOffline(); }

// The one local user is always there; whether it is signed in is the session layer's flag (nobody until
// the platform's sign-in exists).
bool cGameIGOverlayWorld::IsActiveUserSignedIn() {
    return cOnline::GetActiveUser() != nullptr && GetActiveOnlineUser().mSignedIn;
}

// The areas' banner table is the world location HUD's, which comes with the rest of the in-game screens.
int32_t cGameIGOverlayWorld::GetPlayerArea() { return 0; }               // neutral until in-game screens
int32_t cGameIGOverlayWorld::GetCurrentAreaId() { return 0; }            // neutral until in-game screens
int32_t cGameIGOverlayWorld::GetAreaBannerString(int32_t) { return 0; }  // neutral until in-game screens

const char* cGameIGOverlayWorld::GetString(int32_t id) { return cFEStringTable::GetString(id); }

int32_t cGameIGOverlayWorld::GetCalendarDay() {
    const cTimeManager* clock = Clock();
    return clock != nullptr ? clock->GetCalendarDay() : 0;
}

bool cGameIGOverlayWorld::IsAM() {
    const cTimeManager* clock = Clock();
    return clock == nullptr || clock->IsAM();
}

// The tutorial screen's own display state comes with the tutorials screen.
void cGameIGOverlayWorld::ResetTutorialDisplay() {}  // neutral until in-game screens

int32_t cGameIGOverlayWorld::GetCurrentTutorial() {
    const cTutorialManager* tutorials = Tutorials();
    return tutorials != nullptr ? tutorials->GetCurrent() : cTutorialManager::NONE;
}

bool cGameIGOverlayWorld::RequestTutorial(int32_t id) {
    cTutorialManager* tutorials = Tutorials();
    return tutorials != nullptr && tutorials->RequestTutorial(id, false, 0, 0.0f);
}

// The case files' tutorial flag and the game mode's event come with the case files screen.
void cGameIGOverlayWorld::OnNewCaseFile() {}  // neutral until in-game screens

// The queue's pause and its banner switch are the message HUD's to set.
void cGameIGOverlayWorld::ClearHudQueuePause() {}  // neutral until in-game screens

bool cGameIGOverlayWorld::IsHudHiddenByQueue() {
    const cMissionTimerDisplay* queue = Queue();
    return queue != nullptr && queue->IsSuppressed();
}

bool cGameIGOverlayWorld::AreAreaBannersOff() { return false; }  // neutral until in-game screens

bool cGameIGOverlayWorld::HasUnshownHudMessage() {
    cMissionTimerDisplay* queue = Queue();
    return queue != nullptr && queue->GetMessages().Used() > 0;
}

void cGameIGOverlayWorld::QueueHudMessage(int32_t kind, int32_t colour, const char* text, const char* subText,
                                          int32_t value) {
    cMissionTimerDisplay* queue = Queue();
    if (queue == nullptr) return;
    tHudMessage message;
    message.mShow = true;
    message.mDisplayKind = kind;
    message.mIcon = static_cast<uint32_t>(colour);
    std::snprintf(message.Text(), tHudMessage::TEXT_LENGTH, "%s", text != nullptr ? text : "");
    std::snprintf(message.SubText(), tHudMessage::TEXT_LENGTH, "%s", subText != nullptr ? subText : "");
    message.mValue = value;
    queue->QueueMessage(message);
}

void cGameIGOverlayWorld::BroadcastPause(bool withFlag) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (scene == nullptr || broadcasts == nullptr) return;
    cNegotiateOperationBroadcastEvent event;
    event.SetKind5(scene->GetLocalUserPlayer(), 0);
    event.mFlags[0] = withFlag;
    broadcasts->Broadcast(event, "igoverlay", __LINE__);
}

bool cGameIGOverlayWorld::IsGameStateBusy() {
    const cGame* game = cGame::Instance();
    const GamestateMan* states =
        game != nullptr ? static_cast<const GamestateMan*>(game->GetGameStateManager()) : nullptr;
    return states != nullptr && states->IsBusy(false);
}

void cGameIGOverlayWorld::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }

void cGameIGOverlayWorld::SuspendViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

bool cGameIGOverlayWorld::IsBattleActive() {
    cAIManager* ai = GetGameServicesAI();
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr && battles->GetActiveBattle() != nullptr;
}

bool cGameIGOverlayWorld::IsPrologueGame() {
    cAIManager* ai = GetGameServicesAI();
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr && missions->GetCurrentModule() == PROLOGUE_MODULE;
}

// The mission manager's special HUD state and its HUD-state object come with the mission HUD.
bool cGameIGOverlayWorld::IsMissionSpecialState() { return false; }  // neutral until in-game screens
void cGameIGOverlayWorld::NotifyHudGone() {}                         // neutral until in-game screens

bool cGameIGOverlayWorld::HasSpecialSkill() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr && tracker->HasSpecialSkill();
}

int32_t cGameIGOverlayWorld::CountOwnedComboCards() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->CountOwnedLevelUpCards() : 0;
}

bool cGameIGOverlayWorld::CheckStoryEnd() {
    const cTimeManager* clock = Clock();
    return clock != nullptr && clock->GetSecondsUntilStoryEnd() <= 0;
}

// The poker table's pause comes with the poker table's HUD.
void cGameIGOverlayWorld::SetPokerPause() {}  // neutral until menus

void cGameIGOverlayWorld::SetHudScreenActive(bool active) {
    if (cFESystem* system = cFESystem::Instance()) system->mHudActive = active;
}

void InstallIGOverlayWorld() { cFEIGOverlay::SetDefaultWorld(&gWorld); }

void RemoveIGOverlayWorld() { cFEIGOverlay::SetDefaultWorld(nullptr); }
