// The front end's shared services answered by the running game.
#include "source/common/ai/gameservices/feservicesworld.h"

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/controller.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/flow.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/backendmoviemanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {
// Passes the front end's requests on to the running game: its singletons, its free online
// functions and the managers reached through GetGameServicesAI. Targets are looked up at the time
// of the call, and where the lookup gives a pointer it is tested first, so a request made before
// its manager exists or after it is gone does nothing. The one object here serves the whole
// program and is put in place by InstallFEServicesWorld.
cGameFEServicesWorld gWorld;
}  // namespace

bool cGameFEServicesWorld::HasOnlineObject() { return cOnline::Instance() != nullptr; }

int32_t cGameFEServicesWorld::RequestOnlineQuit(int32_t reason) { return QuitOnlineSession(reason); }

// The leading :: picks the free function. Without it the name would find this method, which would
// call itself without end; GetSessionPlayerCount below needs it for the same reason.
bool cGameFEServicesWorld::IsHostOrOffline() { return ::IsHostOrOffline(); }

void cGameFEServicesWorld::FlushZombieAmbience() { cAudioManager::Instance().GetZombience().Clear(); }

int32_t cGameFEServicesWorld::GetSessionPlayerCount() { return ::GetSessionPlayerCount(); }

void cGameFEServicesWorld::PostAudioEvent(const char* name) { cAudioManager::Instance().PostEventByName(name); }

void cGameFEServicesWorld::RefreshPlayerData() {
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr) tracker->RefreshDerived();
}

void cGameFEServicesWorld::ShowLoading(uint32_t kind, bool fade) { cFESystem::ActivateLoading(kind, fade); }

void cGameFEServicesWorld::ClearPendingName() {
    cAIManager* ai = GetGameServicesAI();
    // Ending the text at its first character makes the pending name empty; the bytes behind it
    // stay as they were.
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr)
        missions->mPendingMissionName[0] = '\0';
}

bool cGameFEServicesWorld::IsDialogOpen() {
    cFEManager* manager = cFEManager::Instance();
    // With no front-end manager the answer is that no dialog is open, so a caller waiting for
    // dialogs to close is not held up.
    return manager != nullptr && manager->GetDialogManager().GetTopDialog() != nullptr;
}

void cGameFEServicesWorld::DismissDialogs() {
    if (cFEManager* manager = cFEManager::Instance()) manager->GetDialogManager().DestroyAllDialogs(0);
}

// The front-end manager keeps the target's node alone; the two parameters have no place there yet.
void cGameFEServicesWorld::SetNavigationTarget(uint32_t node, int32_t, int32_t) {
    if (cFEManager* manager = cFEManager::Instance()) manager->SetNavigationTarget(node);
}

void cGameFEServicesWorld::StopBackendMovies() {
    if (cBackendMovieManager* movies = cBackendMovieManager::Instance()) movies->StopAllMovies();
}

void cGameFEServicesWorld::GoToScreen(const char* name) { cFEManager::GoToScreen(name); }

void cGameFEServicesWorld::SetFlow(int32_t flow) {
    if (cFlow* instance = cFlow::Instance()) instance->SetFlow(flow);
}

// The cast keeps the bits, so a negative state arrives as a large number: -1 becomes 4294967295.
void cGameFEServicesWorld::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }

void cGameFEServicesWorld::RequestTutorial(int32_t id) {
    cAIManager* ai = GetGameServicesAI();
    // The member is fetched by its number, so the dynamic_cast checks that it really is a tutorial
    // manager. A missing AI manager, a missing member and a member of another class all end as
    // null, and the request is dropped.
    if (auto* tutorials =
            ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr)
        tutorials->RequestTutorial(id, false, 0, 0.0f);
}

void cGameFEServicesWorld::DeferViewportResume(const char* name) {
    if (cFEScreenManagerBase* screens = cFEScreenManagerBase::Instance()) screens->DeferViewportResume(name);
}

void cGameFEServicesWorld::SuspendRumble() { cController::SuspendRumble(true); }

void cGameFEServicesWorld::StopScoreboardMovie() {
    cAIManager* ai = GetGameServicesAI();
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->StopScoreboardMovie();
}

// The address of a static object is handed over, so ownership stays here and nothing has to be
// freed on removal.
void InstallFEServicesWorld() { feservices::SetWorld(&gWorld); }
// Null is set without asking which world is in place, so another world installed in the meantime
// is taken out too.
void RemoveFEServicesWorld() { feservices::SetWorld(nullptr); }
