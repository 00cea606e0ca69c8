// The game's answers of the handler services for the negotiations, the cinematics and the session:
// the notices they post to the AV manager's hub.
#include <algorithm>
#include <cstring>
#include <cstdint>

#include "library/frontendlib/common/femanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/fe/screen/custom/ig/feigoverlay.h"
#include "source/common/fe/screen/custom/ig/feigpausemaster.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// The rest of these sections stays neutral: the case file's profile flag (the front end answers it; its
// current screen, black underlay, remote-ready notice, messages, video step, the partner's wait notice, the
// closing of the open dialog, the pause menu's opening and closing and the front end's holds answer here), the synchronisation object and
// its stored event, the online session helper and peer-to-peer transfer (the online session answers them), the mixer
// and video sound (the audio manager), the scene reload (scene rendering and the game-state manager), and whether an
// actor holds an object it may not carry (the player's inventory rules). The movies and the cinematic manager answer in
// the shared services.

void cGameHandlerServices::DispatchAVEvent(int32_t id, const int32_t* values, int32_t count) {
    cAVManager* av = SceneAVManager();
    if (av == nullptr) return;
    tAVEventData event(id);
    // The hub's record carries four values; a longer list keeps its first four.
    const int32_t kept = values != nullptr ? std::clamp(count, 0, tAVEventData::NUM_VALUES) : 0;
    std::copy(values, values + kept, event.mValues);
    av->DispatchEvent(event);
}

void cGameHandlerServices::PostAVEvent(int32_t id) { DispatchAVEvent(id, nullptr, 0); }

void cGameHandlerServices::DispatchTickerAVEvent(int32_t id, int32_t stringId, float duration) {
    cAVManager* av = SceneAVManager();
    if (av == nullptr) return;
    tAVEventData event(id);
    event.mValues[0] = stringId;
    // The record's only float field carries the ticker's duration.
    event.mPosition = COORD3(duration, 0.0f, 0.0f);
    av->DispatchEvent(event);
}

namespace {
cTutorialManager* SceneTutorials(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr;
}
}  // namespace

void cGameHandlerServices::UpdateTutorials() {
    cTutorialManager* tutorials = SceneTutorials(mScene);
    if (tutorials == nullptr || !tutorials->IsPageOpen()) return;
    const tNegotiationState::tTutorial& pending = mNegotiation.mPendingTutorial;
    if (pending.mType == tutorials->GetCurrent()) {
        tutorials->OnPageNegotiated(pending.mType, pending.mCount);
    } else {
        tutorials->OnPageDropped(tutorials->GetCurrent());
    }
}

void cGameHandlerServices::MarkTutorialSeen(int32_t type) {
    if (cTutorialManager* tutorials = SceneTutorials(mScene)) tutorials->MarkShown(type);
}

bool cGameHandlerServices::HoldsVehicleOrObject(cGameActor* actor) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    return status.IsRidingVehicleOrPushable() || GetHeldObject(actor) != nullptr;
}

bool cGameHandlerServices::HoldsForbiddenObject(cGameActor* actor) { return HoldsNonPickupObject(actor); }

int32_t cGameHandlerServices::GetAnimState(cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetCurrentAnimState() : -1;
}

void cGameHandlerServices::WaitForDrawThread() { cDrawRender::WaitForAllDrawsFinished(); }

void cGameHandlerServices::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }

void cGameHandlerServices::HideBlackUnderlay() {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->SetBlackUnderlay(false, false);
}

void cGameHandlerServices::ShowBlackUnderlay() {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->SetBlackUnderlay(true, false);
}

void cGameHandlerServices::GameDataTakeScene(cScene* scene) {
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr) tracker->mScene = scene;
}

int32_t cGameHandlerServices::GetFrontEndScreen() { return cFEManager::GetCurrentScreenId(); }

void cGameHandlerServices::TellFrontEndSynchroniser(bool connected) {
    if (cFESynchronizer* synchroniser = cFESynchronizer::Get()) synchroniser->OnQuitCommitted(connected);
}

void cGameHandlerServices::ShowWaitingNotice() { ShowSafeWaitForRemote(nullptr); }

void cGameHandlerServices::CloseWaitingNotice() {
    if (cFEManager* frontEnd = cFEManager::Instance())
        frontEnd->CloseDialog(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, nullptr);
}

void cGameHandlerServices::CloseOpenDialog() {
    if (cFEManager* frontEnd = cFEManager::Instance()) frontEnd->GetDialogManager().CloseTopDialog();
}

namespace {
constexpr int32_t SCREEN_IG_OVERLAY = cFEIGOverlay::SCREEN_ID;
constexpr int32_t SCREEN_IG_PAUSE = cFEIGPauseMaster::SCREEN_ID;
constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
constexpr int32_t PAUSE_MODE_MAP = 0;
// The names the front end's in-game menus suspend the viewports under.
constexpr const char* FRONT_END_SUSPENSIONS[] = {cFEIGPauseMaster::VIEWPORT_NAME, "cFEIGAutoSave"};

cFEScreen* ActiveScreen() {
    const cFEScreenManager* screens = cFEScreenManager::Get();
    return screens != nullptr ? screens->GetActiveScreen() : nullptr;
}

bool IsSuspendedUnder(const cGame& game, const char* name) {
    for (int32_t index = 0; index < game.GetSuspendCount(); ++index) {
        const char* held = game.GetSuspendName(index);
        if (held != nullptr && std::strcmp(held, name) == 0) return true;
    }
    return false;
}
}  // namespace

void cGameHandlerServices::OpenMenuScreen(bool second) {
    cFEScreen* screen = ActiveScreen();
    if (screen == nullptr || cFEManager::GetCurrentScreenId() != SCREEN_IG_OVERLAY) {
        dbLog("[FE] The pause menu opens only over the in-game overlay (screen %d)\n", cFEManager::GetCurrentScreenId());
        return;
    }
    // The partner's wait notice the menu's request raised has had its answer: it goes before the menu
    // comes, so that it does not hold the pads over it.
    CloseWaitingNotice();
    if (!second) {
        // The overlay's own way: it settles the poker table's pause before it hands over. It reads the
        // event as its layout's and the custom actions' named events come, of the named kind.
        screen->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("ShowPauseMenu"), 0, 0}, 0);
        return;
    }
    tFENavParams params;
    params.mA = 1;
    params.mB = PAUSE_MODE_MAP;
    screen->RequestNavigation(HashName("IGPause"), &params);
}

void cGameHandlerServices::CheckNegotiation(int32_t opType) {
    constexpr int32_t OPERATION_MENU = 5;
    constexpr int32_t ACTION_COMMIT = 1;
    if (opType != OPERATION_MENU || mScene == nullptr) return;
    tNegotiationState& state = mNegotiation;
    const int32_t owner = state.mScreenOwner;
    if (owner < 0 || owner >= tNegotiationState::NUM_PLAYERS || owner != mScene->GetLocalUserPlayer()) return;
    int32_t marked = 0;
    for (uint32_t record : state.mRecords)
        if (record & tNegotiationState::RECORD_MARKED) ++marked;
    if (marked < GetSessionPlayerCount()) return;
    for (uint32_t& record : state.mRecords) record &= ~tNegotiationState::RECORD_MARKED;
    cNegotiateOperationBroadcastEvent commit;
    commit.mOpType = OPERATION_MENU;
    commit.mAction = ACTION_COMMIT;
    commit.mPlayerId = owner;
    commit.mFlags[1] = state.mScreenOwnerSecondFlag;
    dbLog("[FE] Full-screen menu agreed by %d of %d players: committed for player %d\n", marked,
          GetSessionPlayerCount(), owner);
    broadcasthandlers::Send(mScene, commit, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cGameHandlerServices::CloseMenuScreen() {
    cFEScreen* screen = ActiveScreen();
    if (screen == nullptr || cFEManager::GetCurrentScreenId() != SCREEN_IG_PAUSE) return;
    dbLog("[FE] The pause ends: IGPause closes\n");
    cController::SetState(CONTROLLER_STATE_PLAY);
    screen->RequestBack();
}

// Each hold is one the front end set itself, so releasing it never undoes another owner's.
void cGameHandlerServices::ReleaseFrontEndHolds() {
    if (cGame* game = cGame::Instance())
        for (const char* name : FRONT_END_SUSPENSIONS)
            if (IsSuspendedUnder(*game, name)) game->ResumeAllViewports(name);
    cController::SetPaused(false);
    cController::SuspendRumble(false);
}

static_assert(static_cast<int32_t>(eNegotiationNotice::LOAD_PREVIOUS) < cFEIGOverlay::NUM_NEGOTIATION_NOTICES,
              "every negotiation notice has its id and string");

void cGameHandlerServices::PostNotice(eNegotiationNotice notice) {
    const int32_t id = cFEIGOverlay::NEGOTIATION_NOTICE_FIRST + static_cast<int32_t>(notice);
    if (!cFEManager::PostNotice(id)) dbLog("[FE] Notice %d lost: the front end's message queue is full\n", id);
}

void cGameHandlerServices::ShowRemoteReadyNotice() {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->ShowRemoteReady();
}

void cGameHandlerServices::HideRemoteReadyNotice() {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->HideRemoteReady();
}

void cGameHandlerServices::PostFrontEndMessage(int32_t kind, uint32_t name) {
    cFEManager::SendEvent({kind, name, 0, 0});
}

void cGameHandlerServices::EndFrontEndVideoStep() {
    cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, feevents::HASH_MOVIE_STOPPED, 0, 0});
}

bool cGameHandlerServices::HasComboFlag(cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().mComboHudFlag;
}

