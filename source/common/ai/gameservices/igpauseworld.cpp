// The pause menu's and the game-over and save menu's world answered by the game scene, its AI managers,
// the session and the front end.
#include "source/common/ai/gameservices/igpauseworld.h"

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/guidearrowlogic.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/feservices.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/fe/screen/custom/ig/feigautosave.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Pause and save menu requests are passed on to the game's singletons, the scene's managers and
// the front end. This one instance serves both menus, and its static lifetime keeps the installed
// pointer valid while they use it. Managers are looked up again on each call, so a missing one
// gives a neutral answer or drops the request. Negotiations and online quits leave as broadcast
// events, while screen changes and dialogs go to the front end.
cGameIGPauseWorld gWorld;

// Null when either the game data or its tracker is absent, so callers test one pointer for both
// cases.
cPlayerDataTracker* Tracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

cMissionManager* Missions() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

}  // namespace

void cGameIGPauseWorld::SuspendViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

void cGameIGPauseWorld::ResumeViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->ResumeAllViewports(name);
}

void cGameIGPauseWorld::SetGameInputPaused(bool paused) { cController::SetPaused(paused); }

bool cGameIGPauseWorld::IsSaveLoadWorking() {
    const cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get();
    return wrapper != nullptr && wrapper->IsBusy();
}

// The cast keeps the bits, so a state of -1 would arrive as 4294967295.
void cGameIGPauseWorld::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }

// The menus' cues are logged: they mark the menus' coming and going.
void cGameIGPauseWorld::PostAudioEvent(const char* name) {
    // The null test has to come first because the second test reads the first character. A null or
    // empty cue is neither logged nor posted.
    if (name == nullptr || name[0] == '\0') return;
    dbLog("[FE] In-game menu cue %s\n", name);
    cAudioManager::Instance().PostEventByName(name);
}

void cGameIGPauseWorld::PlayFESound(const char* name) {
    if (cFESystem* system = cFESystem::Instance()) system->PlaySound(name, 0);
}

void cGameIGPauseWorld::HideGuideArrow() {
    if (cMissionManager* missions = Missions()) missions->GetGuideArrow().Hide();
}

void cGameIGPauseWorld::HideBlackUnderlay() {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->SetBlackUnderlay(false, false);
}

// The leading :: picks the free function. Without it the method would call itself without end, and
// the same holds for the other forwarders here that share a free function's name and arguments.
float cGameIGPauseWorld::GetSecondsSinceStart() { return ::GetSecondsSinceStart(); }

bool cGameIGPauseWorld::IsMapUnlocked() {
    const cPlayerDataTracker* tracker = Tracker();
    // Any nonzero value counts as unlocked, and no tracker counts as locked.
    return tracker != nullptr && tracker->mMapUnlocked != 0;
}

bool cGameIGPauseWorld::IsCaseFilesUnlocked() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr && tracker->mCaseFilesUnlocked != 0;
}

bool cGameIGPauseWorld::IsSettingOn(eSetting setting) {
    switch (setting) {
        case eSetting::PAUSE_MENU_CASE_FILES: return gConfig.EnablePauseMenuCaseFiles;
        case eSetting::PROLOG_EXPERIENCE: return gConfig.enable_prolog_experience;
        case eSetting::E3_DEMO_EXPERIENCE: return gConfig.enable_e3_demo_experience;
    }
    // Reached by a setting with no case above, which therefore reads as off.
    return false;
}

bool cGameIGPauseWorld::IsTutorialRequested(int32_t message) {
    cAIManager* ai = GetGameServicesAI();
    // The cast gives null both for an empty member slot and for a member of another type, so
    // either one answers that nothing was requested.
    const auto* tutorials =
        ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr;
    return tutorials != nullptr && tutorials->IsRequested(message);
}

void cGameIGPauseWorld::SetDemoQuitFlag() {
    // Only ever raised here; a second call changes nothing.
    if (cPlayerDataTracker* tracker = Tracker()) tracker->mDemoQuit = 1;
}

int32_t cGameIGPauseWorld::GetMissionState(const char* name) {
    cMissionManager* missions = Missions();
    const cMission* mission = missions != nullptr ? missions->FindMission(name) : nullptr;
    // -1 stands for no mission manager as well as for a name it can't find, so a caller can't tell
    // the two apart.
    return mission != nullptr ? mission->mState : -1;
}

void cGameIGPauseWorld::ReportPosition(const char* name) {
    cScene* scene = GetGameServicesScene();
    // Taking the AI manager from the scene means that a non-null telemetry manager proves the
    // scene exists. The unguarded scene calls after the check rely on that.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr;
    if (telemetry == nullptr) return;
    const cGameActor* player = scene->GetPlayer(scene->GetLocalUserPlayer());
    // Without a player the report is still sent, placed at the origin, so a position of 0, 0, 0
    // may mean that nobody was there.
    const COORD3 position = player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    telemetry->ReportPosition(name, position, "", "", "");
}

int32_t cGameIGPauseWorld::GetSessionPlayerCount() { return feservices::GetWorld().GetSessionPlayerCount(); }

bool cGameIGPauseWorld::IsHostOrOffline() { return ::IsHostOrOffline(); }

bool cGameIGPauseWorld::IsOnlineCoop() { return ::IsOnlineCoop(); }

bool cGameIGPauseWorld::IsNetworkGameConnected() { return GetConnectedMesh() != nullptr; }

bool cGameIGPauseWorld::IsSessionFullyConnected() {
    const cFlow* flow = cFlow::Instance();
    const GamestateMan* states = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    return states != nullptr && states->IsSessionFullyConnected();
}

const char* cGameIGPauseWorld::GetPeerDisplayName(int32_t maxLength) {
    return feservices::GetPeerDisplayName(maxLength, false);
}

bool cGameIGPauseWorld::HasActiveUserList() { return cOnline::GetActiveUser() != nullptr; }

bool cGameIGPauseWorld::IsActiveUserSignedIn() {
    // The user test runs first, so the sign-in flag is read only when there is an active user.
    return cOnline::GetActiveUser() != nullptr && GetActiveOnlineUser().mSignedIn;
}

void cGameIGPauseWorld::QuitOnlineGame() { feservices::QuitOnlineGame(); }

void cGameIGPauseWorld::BroadcastNegotiation(int32_t operation, int32_t kind, int32_t mode) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (scene == nullptr || broadcasts == nullptr) return;
    const int32_t player = scene->GetLocalUserPlayer();
    cNegotiateOperationBroadcastEvent event;
    // The kind selects which setter fills the event: kind 4 with operation 2 calls SetKind4 with
    // the local player, 2 and a null last argument. Kind 7 is the one whose setter has a different
    // label, SetKindB.
    switch (kind) {
        case 3: event.SetKind3(player, operation, nullptr); break;
        case 4: event.SetKind4(player, operation, nullptr); break;
        case 5: event.SetKind5(player, operation); break;
        case 7: event.SetKindB(player, operation); break;
        case 9: event.SetKind9(player, operation); break;
        // Returning here keeps an event that no setter has filled from being broadcast.
        default: dbLog("[FE] negotiation kind %d is not asked by the menus\n", kind); return;
    }
    event.mRoutingMode = mode;
    dbLog("[FE] negotiation operation %d kind %d asked for player %d\n", operation, kind, player);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// The event carries only the reason: a boot is the host's reason 5.
void cGameIGPauseWorld::BroadcastQuitOnline(int32_t reason, bool) {
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // No scene is needed, unlike for a negotiation, because this event names no player.
    if (broadcasts == nullptr) return;
    cQuitOnlineBroadcastEvent event;
    event.mLogoutReason = reason;
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cGameIGPauseWorld::SendSyncMessage(uint32_t name) {
    // The last two fields are always zero, so the name alone tells one action from another.
    cFESynchronizer::PostEvent({tFEEventRecord::KIND_ACTION, name, 0, 0});
}

bool cGameIGPauseWorld::ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text) {
    return ::ShowDialog(key, owner, text, nullptr, 0);
}

bool cGameIGPauseWorld::ShowSafeWaitForRemote(cFEEventHandler* owner) { return ::ShowSafeWaitForRemote(owner); }

// Screens are chosen by the hash of the layout name, so the text must match the layout's name as
// it was hashed.
void cGameIGPauseWorld::GoToScreen(const char* layout) { feservices::FEGoToScreen(HashName(layout)); }

const char* cGameIGPauseWorld::GetString(int32_t id) { return cFEStringTable::GetString(id); }

void InstallIGPauseWorld() {
    cFEIGPauseMaster::SetDefaultWorld(&gWorld);
    cFEIGAutoSave::SetDefaultWorld(&gWorld);
}

void RemoveIGPauseWorld() {
    // Both pointers hold the same instance, so both must be cleared; otherwise one menu would go
    // on calling into this world after removal.
    cFEIGPauseMaster::SetDefaultWorld(nullptr);
    cFEIGAutoSave::SetDefaultWorld(nullptr);
}
