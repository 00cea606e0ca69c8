// The front-end synchroniser: the online notices and their answers, the quit timer, the system-menu
// pause, the synchronised screens and the busy tell.
#include "source/common/fe/fesynchronizer.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/online.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/storage/gamedata.h"

namespace fesync {
namespace {
using namespace fedialogkeys;
// Turns online events, dialog answers and remote pauses into dialogs, viewport suspensions and
// screen or flow changes. The synchroniser reaches the game through cFESyncServices, which looks
// the singletons up at call time. Update polls the quit timer and dispatches tracked events;
// RaiseDialog decides by rank which notice is up, and its answer comes back through HandleEvent to
// AnswerNotice or HandleAnswer. mRaisedKind, mPendingKind and mAcceptInvitePending carry the state
// between those calls. This table is indexed by notice kind, so moving a row changes both its
// meaning and its rank; a null last field means the kind suspends no viewports.
constexpr tNotice NOTICES[NUM_NOTICES] = {
    {"ONLINE_SESSION_DESTROY", HASH_DLG_SYSTEM_BUSY, nullptr},
    {"ONLINE_HOST_MIGRATION", HASH_DLG_SYSTEM_BUSY, nullptr},
    {"ONLINE_EVENT_DLC_INSTALLED", HASH_DLG_ON_DLC_INSTALLED, nullptr},
    {"ONLINE_HOST_LOST_CONNECTION", HASH_DLG_ON_HOST_LOST_CONN, "ONLINE_HOST_LOST_CONNECTION"},
    {"ONLINE_SESSION_LOST_CLIENT", HASH_DLG_ON_CLIENT_LOST_CONN, "ONLINE_SESSION_LOST_CLIENT"},
    {"ONLINE_EVENT_ONLINEMENU", HASH_DLG_ON_MATCHMAKING_ERROR, "DLG_RETURN_TO_ONLINE_MAIN"},
    {"ONLINE_EVENT_MAINMENU", HASH_DLG_ON_SIGNED_OUT, "DLG_RETURN_TO_MAIN"},
    {"ONLINE_EVENT_LOGOUT", HASH_DLG_ON_SIGNED_OUT, "DLG_RETURN_TO_MAIN"},
    {"ONLINE_EVENT_PROFILE", HASH_DLG_ON_SIGNED_OUT, "DLG_RETURN_TO_START"},
    {"ONLINE_EVENT_DLC_REMOVED", HASH_DLG_ON_DLC_REMOVED, "DLG_RETURN_TO_START"},
    {"ONLINE_EVENT_ACCEPT_INVITE", HASH_DLG_LOST_PROGRESS, LOST_PROGRESS},
};
}  // namespace

// Null for a kind outside the table, which is also how callers find out that no notice is raised.
const tNotice* GetNotice(int32_t kind) { return kind >= 0 && kind < NUM_NOTICES ? &NOTICES[kind] : nullptr; }

const char* GetNoticeName(int32_t kind) {
    const tNotice* notice = GetNotice(kind);
    return notice != nullptr ? notice->mName : "ONLINE_EVENT_DIALOG_NONE";
}

// Decides whether a new notice may replace the raised one. Normally the higher kind wins and a
// repeat is dropped: raised 5 gives way to 6 but not to another 5. A destroyed session, a lost
// host and a lost client give way only from kind 5 up, so a lost client (row 4) does not replace a
// lost host (row 3).
bool Outranks(int32_t raised, int32_t kind) {
    if (raised > 9) return false;
    if (raised == NOTICE_SESSION_DESTROY || raised == NOTICE_HOST_LOST_CONNECTION ||
        raised == NOTICE_SESSION_LOST_CLIENT)
        return kind > 4;
    if (raised == NOTICE_HOST_MIGRATION) return kind > 1;
    return kind > raised;
}
}  // namespace fesync

// The tests run in order and the first that applies gives the answer, so the override wins over
// everything and the arena kind counts last.
bool IsLocalSideBusy(const tFESyncBusyInputs& in) {
    if (in.mBusyOverride) return true;
    if (in.mLoadingState != 0 || in.mSaveLoadWorking || in.mFileSystemBusy) return true;
    // An exclusive cinematic counts only outside the front-end flow.
    if (in.mExclusiveCinematic && !in.mFlowIsFrontEnd) return true;
    if (in.mGameStateBusy) return true;
    // A current minigame settles the answer alone: busy while a front-end movie plays or until its
    // state is running. The arena kind is then not looked at, so arena kind 3 gives false with a
    // running minigame and no movie, but true with no minigame.
    if (in.mHasMinigame) return in.mFrontEndMovie || in.mMinigameState != cMiniGameInterface::STATE_RUNNING;
    return in.mArenaKind >= 1 && in.mArenaKind <= 6;
}

// ---- The game's services ----

namespace {
cScene* GameScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}
cFEDialogManager* Dialogs() {
    cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? &manager->GetDialogManager() : nullptr;
}
constexpr int32_t CONTROLLER_OVERRIDE_OWNER = 0x53594e43;  // the synchroniser's override owner id
}  // namespace

bool cFESyncServices::GameExists() { return cGame::Instance() != nullptr; }

void cFESyncServices::PostAudioCue(const char* name) { cAudioManager::Instance().PostEventByName(name); }

void cFESyncServices::FlushRenderer() { cDrawRender::WaitForAllDrawsFinished(); }

int32_t cFESyncServices::GetFlow() {
    const cFlow* flow = cFlow::Instance();
    return flow != nullptr ? flow->GetFlowIndex() : -1;
}

void cFESyncServices::SuspendViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

void cFESyncServices::ResumeViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->ResumeAllViewports(name);
}

// The leading :: picks the free function; without it the name would find this member, which hides
// it.
bool cFESyncServices::ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text) {
    return ::ShowDialog(key, owner, text, nullptr, 0);
}

void cFESyncServices::CloseDialog(uint32_t key, cFEEventHandler* owner) {
    if (cFEDialogManager* dialogs = Dialogs()) dialogs->CloseDialog(key, owner);
}

bool cFESyncServices::IsDialogOpen(uint32_t key) {
    const cFEDialogManager* dialogs = Dialogs();
    return dialogs != nullptr && dialogs->IsDialogOpen(key);
}

// The target is kept in two places: the name in the front-end manager, its parameters in this
// object. GoToTarget joins them again, so both calls have to go through the same services object.
void cFESyncServices::SetNavigationTarget(uint32_t name, const tFENavParams& params) {
    if (cFEManager* manager = cFEManager::Instance()) manager->SetNavigationTarget(name);
    mTargetParams = params;
}

void cFESyncServices::GoToTarget() {
    const cFEManager* manager = cFEManager::Instance();
    cFEScreenManager* screens = cFEScreenManager::Get();
    // A target of 0 means none was set. The target is not cleared here, so a second call goes to
    // the same screen again unless something else changed it.
    if (manager == nullptr || screens == nullptr || manager->GetNavigationTarget() == 0) return;
    screens->GoTo(manager->GetNavigationTarget(), &mTargetParams);
}

void cFESyncServices::GoToScreen(uint32_t name) {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->GoTo(name, nullptr);
}

void cFESyncServices::SetFlow(int32_t flow) {
    if (cFlow* current = cFlow::Instance()) current->SetFlow(flow);
}

void cFESyncServices::SetControllerState(uint32_t state) { cController::SetState(state); }

void cFESyncServices::PushControllerOverride(uint32_t state, const char* owner) {
    cController::PushStateOverride(state, CONTROLLER_OVERRIDE_OWNER, owner);
}

void cFESyncServices::ReleaseControllerOverride(const char* owner) {
    cController::ReleaseStateOverride(CONTROLLER_OVERRIDE_OWNER, owner);
}

bool cFESyncServices::IsCursorShown() { return cController::IsShowCursor(); }

void cFESyncServices::SetCursorShown(bool shown) { cController::SetShowCursor(shown); }

int32_t cFESyncServices::GetActiveScreenId() { return cFEManager::GetCurrentScreenId(); }

void cFESyncServices::SendToActiveScreen(const tFEEventRecord& event) {
    const cFEScreenManager* screens = cFEScreenManager::Get();
    if (cFEScreen* screen = screens != nullptr ? screens->GetActiveScreen() : nullptr)
        screen->HandleEvent(event, 0);
}

// Answers -1 when the game, its scene or player 0 is missing, so HandleEvent can compare the state
// without checks of its own.
int32_t cFESyncServices::GetPlayerAnimState() {
    const cScene* scene = GameScene();
    const cPlayerActor* player = scene != nullptr ? scene->GetPlayer(0) : nullptr;
    return player != nullptr ? player->GetStatusInfo().GetCurrentAnimState() : -1;
}

void cFESyncServices::StopMovies() {
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) movies->StopAll();
}

namespace {
cGameModeGameShow* GameShowRecord() {
    const cGameData* data = cGameData::Instance();
    const cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    return modes != nullptr ? modes->GetGameModeGameShow() : nullptr;
}
GamestateMan* GameStates() {
    const cFlow* flow = cFlow::Instance();
    return flow != nullptr ? flow->GetGameStateManager() : nullptr;
}
}  // namespace

// The game-show record hangs off the game data through its mode manager; while any link is missing
// this does nothing and GetGameShowChallenge answers EVENT_NONE.
void cFESyncServices::ClearGameShowEvents() {
    if (cGameModeGameShow* show = GameShowRecord()) show->ClearEvents();
}

int32_t cFESyncServices::GetGameShowChallenge() {
    const cGameModeGameShow* show = GameShowRecord();
    return show != nullptr ? show->GetCurrentEventType() : cGameModeGameShow::EVENT_NONE;
}

void cFESyncServices::ResetArenaState(cScene* scene) {
    if (cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr) arena->Reset();
}

void cFESyncServices::SetUpNewGame() {
    if (GamestateMan* states = GameStates())
        states->SetupNewGame(gConfig.enable_e3_demo_experience != 0, gConfig.enable_prolog_experience != 0);
}

void cFESyncServices::RestartScene(int32_t flags) {
    if (cScene* scene = GameScene()) scene->PrepareReset(static_cast<uint32_t>(flags));
}

void cFESyncServices::HaltGameUpdate(const char* reason) {
    if (GamestateMan* states = GameStates()) states->EnableHaltGameUpdate(reason);
}

// Gathers one snapshot for IsLocalSideBusy. A service that does not exist leaves its input at the
// value the record starts with, so the snapshot can be taken at any point of start-up or loading.
tFESyncBusyInputs cFESyncServices::ReadBusyInputs() {
    tFESyncBusyInputs in;
    if (const cFEScreenManager* screens = cFEScreenManager::Get()) in.mLoadingState = screens->GetLoadingState();
    if (const cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get()) in.mSaveLoadWorking = wrapper->IsBusy();
    in.mFileSystemBusy = cDataFileManager::IsBusy();
    const cFlow* flow = cFlow::Instance();
    in.mFlowIsFrontEnd = flow != nullptr && flow->GetFlowIndex() == cFlow::FLOW_FE;
    cScene* scene = GameScene();
    if (const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr)
        in.mExclusiveCinematic = cinematics->IsExclusiveCinematicPlaying();
    if (const GamestateMan* states = flow != nullptr ? flow->GetGameStateManager() : nullptr)
        in.mGameStateBusy = states->IsBusy(false);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr) {
        // A minigame manager without a current minigame leaves mHasMinigame unset, and the arena
        // kind then decides. The movie is looked at only here because it counts only together with
        // a minigame.
        if (const cMiniGameInterface* current = minigames->GetCurrentMiniGameObject()) {
            in.mHasMinigame = true;
            in.mMinigameState = current->GetState();
            const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
            in.mFrontEndMovie = movies != nullptr && movies->IsPlaying();
        }
    }
    return in;
}

bool cFESyncServices::HasOnline() { return cOnline::Instance() != nullptr; }

// Update calls this on each pass while online, so only changes get through. The first call is let
// through whatever its value: false, false, true logs the first and the third.
void cFESyncServices::TellBusy(bool busy) {
    if (mToldOnce && busy == mToldBusy) return;
    mToldOnce = true;
    mToldBusy = busy;
    dbLog("[FESYNC] Local side %s\n", busy ? "busy" : "not busy");
}

// The platform's sign-in is not built: the one local user counts as signed in.
// neutral until online sessions
bool cFESyncServices::ActiveUserCanSeeFriends() { return true; }

// Needs the whole chain of game, scene, AI manager and broadcast manager; with a link missing the
// quit event is dropped without a log.
void cFESyncServices::RaiseQuitOnline() {
    cScene* scene = GameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cQuitOnlineBroadcastEvent quit;
    broadcasts->Broadcast(quit, __FILE__, __LINE__);
}

bool cFESyncServices::IsTestingPeerToPeer() { return gConfig.is_testing_p2p != 0; }

void cFESyncServices::RaiseRemotePlayerReady(bool flag) {
    cScene* scene = GameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cRemotePlayerReadyBroadcastEvent ready;
    ready.Set(flag);
    broadcasts->Broadcast(ready, __FILE__, __LINE__);
}

int32_t cFESyncServices::GetOptionsController() {
    const cGameOptions* options = cGameOptions::Instance();
    return options != nullptr ? options->mController : cGameOptions::NO_CONTROLLER;
}

// Controller 0 is written to the options and to the front end's game data, so the two agree
// afterwards.
void cFESyncServices::TakeFirstController() {
    if (cGameOptions* options = cGameOptions::Instance()) options->SetController(0);
    cFEGameData::SetActiveController(0);
}

int32_t cFESyncServices::GetScreenSet() { return cFESystem::GetScreenSet(); }

// Handled on the front end's next update: no screen goes while the synchroniser walks its own.
void cFESyncServices::SwitchScreenSet(int32_t screenSet) { cFESystem::SetScreenSet(screenSet); }

bool cFESyncServices::HasActiveScreen() {
    const cFEScreenManager* screens = cFEScreenManager::Get();
    return screens != nullptr && screens->GetActiveScreen() != nullptr;
}

namespace {
cFEScreen* ActiveScreen() {
    const cFEScreenManager* screens = cFEScreenManager::Get();
    return screens != nullptr ? screens->GetActiveScreen() : nullptr;
}
}  // namespace

void cFESyncServices::StepBackActiveScreen() {
    if (cFEScreen* screen = ActiveScreen()) screen->RequestBack();
}

void cFESyncServices::ExitActiveScreen(int32_t value) {
    if (cFEScreen* screen = ActiveScreen()) screen->RequestExit(0, value);
}

void cFESyncServices::NavigateActiveScreen(uint32_t name) {
    if (cFEScreen* screen = ActiveScreen()) screen->RequestNavigation(name);
}

// Seated means the player's seat record points to a table. OnRemotePause uses it to choose where
// an unpause leads.
bool cFESyncServices::IsPlayerAtPokerTable() {
    const cScene* scene = GameScene();
    const cPlayerActor* player = scene != nullptr ? scene->GetPlayer(0) : nullptr;
    return player != nullptr && player->GetStatusInfo().mPokerSeat.mTable != nullptr;
}

// ---- The synchroniser ----

cFESynchronizer::cFESynchronizer(cFESyncServices* services)
    : mServices(services != nullptr ? services : &mGameServices) {
    // The first synchroniser made becomes the current one, and the static methods act on it. A
    // second one made while the first lives works only through its own methods.
    if (mCurrent == nullptr) mCurrent = this;
}

// Handler and timer are given back before the object goes. If it was the current synchroniser no
// other living one takes its place; mCurrent stays null until the next is constructed.
cFESynchronizer::~cFESynchronizer() {
    Detach();
    if (mCurrent == this) mCurrent = nullptr;
}

// Does nothing without a tracker or when already attached to this one. A refused attach leaves
// mTracker null, so Update tries again on its next pass.
void cFESynchronizer::AttachTracker() {
    cEventTracker* tracker = cEventTracker::GetCurrent();
    if (tracker == nullptr || mTracker == tracker) return;
    // Another handler attached first: it keeps the events.
    mTracker = tracker->AttachHandler(this) ? tracker : nullptr;
}

// Can be called again: the timer is made only while there is none. If no online object exists yet
// the timer stays null, and Update retries the tracker but not the timer, so a later Attach has to
// create it.
void cFESynchronizer::Attach() {
    mAttached = true;
    mStartScreen = HashName("OnStartScreen");
    if (mQuitTimer == nullptr) {
        const cOnline* online = cOnline::Instance();
        if (cTimerManager* timers = online != nullptr ? online->GetTimerManager() : nullptr)
            mQuitTimer = timers->CreateTimer(cTimerManager::KIND_TIMER, fesync::QUIT_TIMER_NAME);
    }
    AttachTracker();
}

// The order matters: the handler is taken off before the tracker pointer is dropped, and the timer
// is released before its pointer is cleared. With mAttached false, Update no longer attaches by
// itself.
void cFESynchronizer::Detach() {
    if (HasTracker()) mTracker->DetachHandler(this);
    mTracker = nullptr;
    // The timer goes back to its manager, which deletes it; without an online object it went with it.
    if (mQuitTimer != nullptr && cOnline::Instance() != nullptr) mQuitTimer->Release();
    mQuitTimer = nullptr;
    mQuitTimerArmed = false;
    mAttached = false;
}

// The last event and the count are recorded even when there is no synchroniser to handle the
// event. Whether it was handled is not reported to the caller.
void cFESynchronizer::PostEvent(const tFEEventRecord& event) {
    mLastPostedEvent = event;
    ++mPostedEvents;
    dbLog("[FE] Synchroniser event %d %08x (%d)\n", event.mKind, event.mNameHash, event.mValue);
    if (mCurrent != nullptr) mCurrent->HandleEvent(event, 0);
}

// The flag is set even when the layer screen does not exist, so it tells what was asked for and
// not what is visible.
void cFESynchronizer::ShowPendingLayer() {
    mPendingLayerShown = true;
    if (cFEScreen* layer = cFEScreenManagerBase::GetLayerScreen(PENDING_LAYER))
        layer->SetFlag(cFEWidget::VISIBLE, true);
}

void cFESynchronizer::ResetPendingLayer() {
    mPendingLayerShown = false;
    if (cFEScreen* layer = cFEScreenManagerBase::GetLayerScreen(PENDING_LAYER))
        layer->SetFlag(cFEWidget::VISIBLE, false);
}

void cFESynchronizer::ShowRemoteWaitDialog() {
    ++mRemoteWaitRequests;
    dbLog("[FE] Synchroniser: remote-wait dialog\n");
}

void cFESynchronizer::CloseHostConfirmDialog() {
    dbLog("[FE] Synchroniser: host-confirm dialog closed\n");
    if (mCurrent == nullptr) return;
    mCurrent->mServices->CloseDialog(fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, mCurrent);
    mCurrent->mServices->ResumeViewports("ON_HOST_CONFIRM_COOP_JOIN");
}

// The dialog is closed under the owner passed in, not under the synchroniser. The ready flag is
// taken back last, after any negotiation broadcast, and also when no dialog was open.
void cFESynchronizer::EndRemoteWait(cFEEventHandler* owner) {
    dbLog("[FE] Synchroniser: remote wait ended\n");
    if (mCurrent == nullptr) return;
    cFESyncServices* services = mCurrent->mServices;
    if (services->IsDialogOpen(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE))
        services->CloseDialog(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, owner);
    if (services->LocalPlayerAwaitsNegotiation()) services->BroadcastRemoteWaitNegotiation();
    services->RaiseRemotePlayerReady(false);
}

// Brings the local screens in line with a pause or unpause from the other side. The overlay is
// settled first; other screens, and an overlay with both sides paused, go on to be stepped back,
// exited or navigated.
void cFESynchronizer::OnRemotePause(bool paused) {
    const int32_t screen = mServices->GetActiveScreenId();
    const bool hostPaused = mServices->IsHostPaused();
    if (screen == fesync::SCREEN_IG_OVERLAY) {
        // On the overlay a difference between the two sides shows the small pause menu and ends
        // there: paused true with the host not paused, or the reverse. Both false leaves nothing
        // to do; both true falls through.
        if (paused != hostPaused) {
            ShowMiniPauseMenu();
            return;
        }
        if (!hostPaused) return;
    }
    // The calls below act on the active screen, so without one the method stops before it touches
    // the controller state or plays a cue.
    if (!mServices->HasActiveScreen()) {
        dbLog("[FESYNC] Remote pause without an active screen\n");
        return;
    }
    mServices->SetControllerState(fesync::CONTROLLER_STATE_PLAY);
    if (screen == fesync::SCREEN_IG_PAUSE) mServices->PostAudioCue("PauseMenuDeactivate");
    if (paused) {
        // With the host paused too, the screen goes one step back; otherwise it leaves with
        // REMOTE_PAUSE_EXIT as its exit value.
        if (hostPaused) {
            mServices->StepBackActiveScreen();
            return;
        }
        if (screen == fesync::SCREEN_HUD_WATCH) mServices->TellPlayerMemberOfPause();
        mServices->ExitActiveScreen(fesync::REMOTE_PAUSE_EXIT);
        return;
    }
    // After an unpause a seated player is sent to the poker table's own display, since a plain
    // step back would not name that screen.
    if (mServices->IsPlayerAtPokerTable())
        mServices->NavigateActiveScreen(HashName("PokerTableHud"));
    else
        mServices->StepBackActiveScreen();
}

// An open menu is not shown a second time, but the cinematic pause gate is released in both cases.
void cFESynchronizer::ShowMiniPauseMenu() {
    if (!mServices->IsDialogOpen(fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU)) {
        FormatText(mText, sizeof(mText), cFEStringTable::GetString(fesync::MINI_PAUSE_TEXT), {});
        mServices->ShowDialog(fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU, this, mText);
    }
    mServices->ReleaseCinematicPauseGate();
}

// Counterpart of the pause: the small menu goes first, then the active screen is told.
void cFESynchronizer::OnRemoteResume() {
    if (mServices->IsDialogOpen(fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU))
        mServices->CloseDialog(fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU, this);
    // On the overlay, or while the host is still paused, the screen stays and is asked for its
    // pause menu; in the other cases it exits with REMOTE_RESUME_EXIT.
    if (mServices->GetActiveScreenId() == fesync::SCREEN_IG_OVERLAY || mServices->IsHostPaused())
        mServices->SendToActiveScreen({7, HashName("ShowPauseMenu"), 0, 0});
    else
        mServices->ExitActiveScreen(fesync::REMOTE_RESUME_EXIT);
}

// The state event goes only to a player who is waiting for it; the ready flag is taken back every
// time, so an old ready does not linger for the next wait.
void cFESynchronizer::OnRemotePlayerReady() {
    if (mServices->IsDialogOpen(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE))
        mServices->CloseDialog(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, this);
    if (mServices->LocalPlayerAwaitsReady()) mServices->RaisePlayerStateEvent(fesync::PLAYER_STATE_READY);
    mServices->RaiseRemotePlayerReady(false);
}

// A controller is chosen first if the options have none. Inside the game-show screen set the
// locker room is one step away; from another set the raised dialogs go and the set has to change.
void cFESynchronizer::GoToLockerRoom() {
    if (mServices->GetOptionsController() == cGameOptions::NO_CONTROLLER) mServices->TakeFirstController();
    const uint32_t lockerRoom = HashName("OnLockerRoom");
    if (mServices->GetScreenSet() == cFESystem::SCREEN_SET_FE_TO_GAME_SHOW) {
        mServices->GoToScreen(lockerRoom);
        return;
    }
    DismissRaisedDialogs();
    mServices->MakeArenaChapterCurrent();
    // The set switch is handled on the front end's next update, so the screen is not entered here.
    // It is left as the navigation target, stored before the switch is asked for.
    mServices->SetNavigationTarget(lockerRoom, {1, 0});
    mServices->SwitchScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME_SHOW);
}

// True means the request was taken up, not that a match was found. In the peer-to-peer test the
// session is signalled without an online object, and only slot 0 shows the search dialog.
// Otherwise an online object is required and StartSearch gives the result.
bool cFESynchronizer::StartMatchmaking(const tFEMatchmakingRequest& request) {
    if (mServices->IsTestingPeerToPeer()) {
        mServices->SignalTestSession();
        if (request.mSlot == 0) mServices->ShowDialog(fedialogkeys::HASH_DLG_MOVIE_SEARCH, this, nullptr);
        return true;
    }
    if (!mServices->HasOnline()) return false;
    return mServices->StartSearch(request);
}

void cFESynchronizer::ShowExchangingDataDialog() {
    if (!IsSyncDialogOpen()) mServices->ShowDialog(fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA, this, nullptr);
}

void cFESynchronizer::CloseExchangingDataDialog() {
    mServices->CloseDialog(fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA, this);
}

bool cFESynchronizer::IsHostConfirmOpen() const {
    return mServices->IsDialogOpen(fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN);
}

bool cFESynchronizer::IsSyncDialogOpen() const {
    return mServices->IsDialogOpen(fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA);
}

// One pass of the synchroniser. The busy tell, quit timer, hosting, invite and presence steps run
// whether or not Attach was called; only the event dispatch at the end needs it.
void cFESynchronizer::Update(float seconds) {
    if (mServices->HasOnline()) mServices->TellBusy(IsLocalSideBusy(mServices->ReadBusyInputs()));
    // The quit timer's alarm disarms it when its time is up.
    if (mQuitTimerArmed && mQuitTimer != nullptr && !mQuitTimer->IsArmed()) OnTimer(mQuitTimer->GetId());
    if (mServices->IsCoopSessionReady() && !mServices->IsHosting()) mServices->StartHosting();
    UpdateInvite(seconds);
    CheckSessionRecreate();
    UpdatePresence(seconds);
    if (!mAttached) return;
    // A tracker of an online object that went is not ours to touch.
    if (!HasTracker()) mTracker = nullptr;
    // A pointer dropped just above, or a tracker that did not exist at Attach, is made good here;
    // if that fails there is nothing to dispatch in this pass.
    if (mTracker == nullptr) AttachTracker();
    if (mTracker == nullptr) return;
    mTracker->SetHold(0);
    mTracker->DispatchEvents();
}

void cFESynchronizer::HandleOnlineEvent(cNetEvent& event) {
    dbLog("[FE] online event: %s\n", event.Describe());
    tOnlineNotification note;
    note.mKind = event.GetType();
    note.mUser = event.mValue;
    // Only events of the cOnlineEvent type carry the three words and the flag; for others the note
    // keeps the values it starts with.
    if (const auto* online = dynamic_cast<const cOnlineEvent*>(&event)) {
        for (int32_t i = 0; i < 3; ++i) note.mWords[i] = online->mWords[i];
        note.mFlag = online->mFlag;
    }
    OnOnlineNotification(note);
}

// ---- Notices ----

bool cFESynchronizer::InGameFlow() {
    const int32_t flow = mServices->GetFlow();
    return flow == cFlow::FLOW_GAMEPLAY || flow == cFlow::FLOW_GAME_SHOW;
}

// Three groups: kinds 3 to 7 suspend only in gameplay or a game show, 8 to 10 in every flow, and 0
// to 2 never. Kind 5 raised on a front-end screen thus suspends nothing, while kind 8 does. The
// kinds that may suspend are exactly those with a viewport name in the table.
bool cFESynchronizer::SuspendsViewports(int32_t kind) {
    if (kind >= fesync::NOTICE_HOST_LOST_CONNECTION && kind <= fesync::NOTICE_LOGOUT) return InGameFlow();
    return kind >= fesync::NOTICE_PROFILE && kind <= fesync::NOTICE_ACCEPT_INVITE;
}

void cFESynchronizer::Suspend(int32_t kind) {
    // The row is read without a null check because SuspendsViewports is false for a kind outside
    // the table. A change there has to keep that true.
    if (SuspendsViewports(kind)) mServices->SuspendViewports(fesync::GetNotice(kind)->mViewportName);
}

// Goes by the table's name alone and does not ask the flow again, because the flow may have
// changed since the suspend.
void cFESynchronizer::Resume(int32_t kind) {
    const fesync::tNotice* notice = fesync::GetNotice(kind);
    if (notice != nullptr && notice->mViewportName != nullptr) mServices->ResumeViewports(notice->mViewportName);
}

// Formats the text into mText and opens the dialog under the key of the kind. Both callers have
// ruled out invalid kinds and done the suspending.
void cFESynchronizer::ShowNotice(int32_t kind, int32_t textId, std::initializer_list<tFEFormatArg> args) {
    // The text is data: it is never a format of its own arguments' making.
    FormatText(mText, sizeof(mText), cFEStringTable::GetString(textId), args);
    // The invite question is not recorded as raised; mAcceptInvitePending stands for it. The
    // notice below it therefore stays known and its answer can still be matched.
    if (kind != fesync::NOTICE_ACCEPT_INVITE) {
        mRaisedKind = kind;
        mRaisedTextId = textId;
    }
    mServices->ShowDialog(fesync::GetNotice(kind)->mKey, this, mText);
}

// Entry point for notices, with three cases. While the invite question is open a notice overrules
// it, is held back or is dropped; a new invite question goes on top of whatever is up; any other
// notice has to outrank the raised one. At most one notice is recorded as raised.
void cFESynchronizer::RaiseDialog(int32_t kind, int32_t textId, std::initializer_list<tFEFormatArg> args) {
    using namespace fesync;
    // Negative kinds too: no table is read with a kind outside 0..10.
    if (GetNotice(kind) == nullptr) {
        dbLog("[FESYNC] RaiseDialog discarding invalid dialog!\n");
        return;
    }
    dbLog("[FESYNC] RaiseDialog %s -> %s\n", GetNoticeName(mRaisedKind), GetNoticeName(kind));
    if (mAcceptInvitePending) {
        // These three end in a return to the title or start screen, so the invite question has no
        // more meaning: it is closed and its viewports resumed before the notice goes up.
        if (kind == NOTICE_LOGOUT || kind == NOTICE_PROFILE || kind == NOTICE_DLC_REMOVED) {
            mServices->CloseDialog(fedialogkeys::HASH_DLG_LOST_PROGRESS, this);
            mServices->ResumeViewports(LOST_PROGRESS);
            mAcceptInvitePending = false;
            Suspend(kind);
            ShowNotice(kind, textId, args);
            return;
        }
        // Other notices wait behind the question, and only the highest is kept, the newer one on a
        // tie. With 5 held, a 3 is dropped and a 6 takes its place. Kind and text id are kept, the
        // format arguments are not.
        if (kind != NOTICE_ACCEPT_INVITE && kind >= mPendingKind) {
            mPendingKind = kind;
            mPendingTextId = textId;
            return;
        }
        dbLog("[FESYNC] RaiseDialog discarding!\n");
        return;
    }
    if (kind == NOTICE_ACCEPT_INVITE) {
        mAcceptInvitePending = true;
        // A raised notice stays up and is also kept behind the question, so that its answer carries
        // the larger of the two kinds.
        if (mRaisedKind != NOTICE_NONE && mRaisedKind >= mPendingKind) {
            mPendingKind = mRaisedKind;
            mPendingTextId = mRaisedTextId;
        }
        // The question suspends under a name of its own, apart from the raised notice's name, so
        // answering it does not lift the suspension of the notice below.
        mServices->SuspendViewports(LOST_PROGRESS);
        ShowNotice(kind, textId, args);
        return;
    }
    if (mRaisedKind != NOTICE_NONE) {
        if (!Outranks(mRaisedKind, kind)) {
            dbLog("[FESYNC] RaiseDialog discarding!\n");
            return;
        }
        // The old dialog has to close before the new one opens, because kinds can share a key:
        // rows 6, 7 and 8 do. With 6 raised and 8 arriving, closing afterwards would hit the new
        // dialog. ShowNotice also overwrites mRaisedKind, which both lines still need.
        mServices->CloseDialog(GetNotice(mRaisedKind)->mKey, this);
        Resume(mRaisedKind);
    }
    Suspend(kind);
    ShowNotice(kind, textId, args);
}

// Clears the way for a change of screen: the data-exchange and host-confirm dialogs, the raised
// notice with its viewports, and the held notice. The invite question and its pending flag are not
// touched, so its answer has to be dealt with separately.
void cFESynchronizer::DismissRaisedDialogs() {
    mServices->CloseDialog(fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA, this);
    mServices->CloseDialog(fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, this);
    if (const fesync::tNotice* raised = fesync::GetNotice(mRaisedKind)) {
        mServices->CloseDialog(raised->mKey, this);
        Resume(mRaisedKind);
    }
    mRaisedKind = fesync::NOTICE_NONE;
    mPendingKind = fesync::NOTICE_NONE;
}

// From gameplay or a game show the front end has to load first, so only the flow changes and the
// target waits in the manager. In other flows the screen is entered at once.
void cFESynchronizer::ReturnToTarget(uint32_t target) {
    mServices->SetNavigationTarget(target, {1, 0});
    if (InGameFlow())
        mServices->SetFlow(cFlow::FLOW_LOAD_FE);
    else
        mServices->GoToTarget();
}

void cFESynchronizer::ShowSaveConfirm() {
    FormatText(mText, sizeof(mText), cFEStringTable::GetString(fesync::SAVE_CONFIRM_TEXT), {});
    mServices->ShowDialog(fedialogkeys::HASH_DLG_SAVE_CONFIRM, this, mText);
}

// Carries out what a confirmed notice demands. Kinds without a case, such as an installed DLC,
// need nothing beyond closing and resuming.
void cFESynchronizer::AnswerNotice(int32_t raised) {
    using namespace fesync;
    Resume(raised);
    // A notice held behind the invite question may weigh more than the one answered. With 5 raised
    // and 6 held the result is 6, so the player goes to the title screen instead of the start
    // screen. This relies on NOTICE_NONE comparing lower than the real kinds.
    const int32_t kind = raised > mPendingKind ? raised : mPendingKind;
    // Both are cleared before acting, so the calls below no longer treat the answered notice as
    // raised and do not close or resume it again.
    mRaisedKind = NOTICE_NONE;
    mPendingKind = NOTICE_NONE;
    const int32_t flow = mServices->GetFlow();
    const bool inGame = InGameFlow();
    switch (kind) {
        case NOTICE_HOST_LOST_CONNECTION:
            if (!inGame)
                mServices->ClearGameShowEvents();
            else
                mServices->RefreshPlayerCollision();
            return;
        case NOTICE_SESSION_LOST_CLIENT:
            // A lost client has three outcomes: outside the game back to the start screen, in a
            // game show back to its start after leaving the session, and in gameplay the question
            // whether to save.
            if (!inGame) {
                DismissRaisedDialogs();
                mServices->ClearGameShowEvents();
                mServices->GoToScreen(mStartScreen);
            } else if (flow == cFlow::FLOW_GAME_SHOW) {
                DismissRaisedDialogs();
                mServices->FlushZombiance();
                mServices->PostAudioCue("QuitGame");
                ReturnToGameShowStart(GameScene(), -1, true, false);
            } else {
                if (mServices->IsDialogOpen(fedialogkeys::HASH_DLG_ON_FRIENDS))
                    mServices->CloseDialog(fedialogkeys::HASH_DLG_ON_FRIENDS, nullptr);
                // The viewports were resumed at the top of this method; the save question needs
                // them held again. They stay suspended until HandleAnswer resumes them under the
                // same name.
                mServices->SuspendViewports(GetNotice(NOTICE_SESSION_LOST_CLIENT)->mViewportName);
                ShowSaveConfirm();
            }
            return;
        case NOTICE_ONLINE_MENU:
            mServices->StopMovies();
            mServices->SetControllerState(CONTROLLER_STATE_FRONT_END);
            // A running game show is wound down first; the start screen is then set as target and
            // entered in every flow.
            if (flow == cFlow::FLOW_GAME_SHOW) {
                mServices->FlushZombiance();
                mServices->PostAudioCue("QuitGame");
                ReturnToGameShowStart(GameScene(), -1, true, false);
            }
            mServices->SetNavigationTarget(mStartScreen, {1, 0});
            mServices->GoToTarget();
            return;
        case NOTICE_MAIN_MENU:
        case NOTICE_LOGOUT:
            DismissRaisedDialogs();
            mServices->StopMovies();
            ReturnToTarget(HashName("TitleScreen"));
            return;
        case NOTICE_PROFILE:
        case NOTICE_DLC_REMOVED:
            DismissRaisedDialogs();
            mServices->StopMovies();
            ReturnToTarget(HashName("PressStart"));
            return;
        default: return;
    }
}

// Takes the game show back to its beginning. A negative minigame means the current one is looked
// up; keepScreen stops before the arena reset and the screen change.
void cFESynchronizer::ReturnToGameShowStart(cScene* scene, int32_t minigame, bool leaveSession, bool keepScreen) {
    using namespace fesync;
    // Read before ClearGameShowEvents below, after which the current challenge may no longer be
    // known.
    const int32_t challenge = mServices->GetGameShowChallenge();
    if (minigame < 0 && challenge != cGameModeGameShow::EVENT_NONE) minigame = challenge;
    // Still negative when neither the caller nor the game-show record named a minigame; then no
    // players are reset.
    if (minigame >= 0) mServices->ResetMinigamePlayers(scene, minigame);
    if (leaveSession) mServices->LeaveNetworkGame();
    mServices->ClearGameShowEvents();
    mServices->MakeArenaChapterCurrent();
    mServices->SetUpArena(scene, GAME_SHOW_ARENA_KIND);
    mServices->StopMovies();
    mServices->SetControllerState(CONTROLLER_STATE_FRONT_END);
    mServices->SnapCamera(scene, GAME_SHOW_CAMERA_MODE);
    mServices->ResetMinigameManager(scene);
    if (keepScreen) return;
    mServices->ResetArenaState(scene);
    mServices->GoToScreen(HashName("OnStartScreen"));
}

// Restarts the story with the renderer drained on both sides: pending draws finish before the game
// state is rebuilt, and again after the scene is told to reset. keepChapter selects the safe-house
// chapter and the matching restart flags.
void cFESynchronizer::StartNewGamePlus(bool keepChapter) {
    using namespace fesync;
    mServices->FlushRenderer();
    mServices->SetControllerState(CONTROLLER_STATE_PLAY);
    mServices->SetUpNewGame();
    if (keepChapter) mServices->MakeSafeHouseChapterCurrent();
    mServices->ResetPlayerStatus();
    mServices->PrepareNewGamePlus();
    mServices->ClearGameStateEvents();
    mServices->RestartScene(keepChapter ? NEW_GAME_PLUS_RESTART_KEEP_CHAPTER : NEW_GAME_PLUS_RESTART);
    mServices->FlushRenderer();
    // A single player has no session to leave, so this is asked only for a co-op game.
    if (mServices->IsCoopInSession()) mServices->LeaveNetworkGame();
    mServices->HaltGameUpdate(NEW_GAME_PLUS_HALT);
}

// Answers to questions that are not raised notices. Except for the sign-in question, which looks
// for OK, an answer other than Yes counts as No.
void cFESynchronizer::HandleAnswer(uint32_t key, uint32_t answer) {
    using namespace fedialogkeys;
    const bool yes = answer == feevents::HASH_YES;
    // The save and quit questions follow from the lost-client notice and hold the viewports under
    // its name, so they are resumed under that name too.
    const char* lostClient = fesync::GetNotice(fesync::NOTICE_SESSION_LOST_CLIENT)->mViewportName;
    switch (key) {
        case HASH_DLG_LOST_PROGRESS:
            mServices->ResumeViewports(fesync::LOST_PROGRESS);
            // Cleared before a held notice is raised again; otherwise RaiseDialog would take the
            // question as still open and hold the notice back once more.
            mAcceptInvitePending = false;
            if (yes) {
                mInviteState = 1;
                DismissRaisedDialogs();
            } else if (mPendingKind != fesync::NOTICE_NONE) {
                const int32_t pending = mPendingKind;
                const int32_t text = mPendingTextId;
                mPendingKind = fesync::NOTICE_NONE;
                // Ranked like a new notice. If 5 was raised and also held, it does not outrank
                // itself and the dialog already up simply stays; a held 6 replaces it.
                RaiseDialog(pending, text);
            }
            return;
        case HASH_DLG_NO_PROFILE_SIGN_IN:
            if (answer == feevents::HASH_OK) mServices->OpenSignIn();
            return;
        case HASH_DLG_SAVE_CONFIRM:
            // No leads to the quit question, and No there leads back here. The viewports stay
            // suspended through this loop until one of the two is answered with Yes.
            if (!yes) {
                mServices->ShowDialog(HASH_DLG_QUIT_GAME_CONFIRM, this, nullptr);
                return;
            }
            mServices->ResumeViewports(lostClient);
            // The map and the poker table receive the answer as an event and deal with the save
            // themselves; from other screens the player is taken to the game selection.
            if (const int32_t screen = mServices->GetActiveScreenId();
                screen == fesync::SCREEN_MAP_ALL || screen == fesync::SCREEN_POKER_TABLE)
                mServices->SendToActiveScreen({7, HashName("ClientBootSave"), static_cast<int32_t>(answer), 0});
            else {
                mServices->SetNavigationTarget(HashName("GameSelect"), {1, 13});
                mServices->GoToTarget();
            }
            return;
        case HASH_DLG_QUIT_GAME_CONFIRM:
            if (!yes) {
                ShowSaveConfirm();
                return;
            }
            mServices->ResumeViewports(lostClient);
            mServices->FlushZombiance();
            mServices->PostAudioCue("QuitGame");
            DismissRaisedDialogs();
            // The target is set before the flow changes, so it is already in place when the front
            // end loads.
            mServices->SetNavigationTarget(HashName("TitleScreen"), {1, 0});
            mServices->SetFlow(cFlow::FLOW_LOAD_FE);
            return;
        case HASH_DLG_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES:
            mServices->ResumeViewports("ON_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES");
            mServices->ContinueWithChatDisabled();
            return;
        default: return;
    }
}

// True means the event was used up. The friends request is tested before the kind, so it works
// from any kind of event; everything else has to be a dialog answer.
bool cFESynchronizer::HandleEvent(const tFEEventRecord& event, uint32_t) {
    using namespace fedialogkeys;
    if (event.mNameHash == feevents::HASH_LAUNCH_FRIENDS) {
        if (mServices->ActiveUserCanSeeFriends()) {
            // In this one animation state the request is swallowed without a dialog, and still
            // counts as handled.
            if (mServices->GetPlayerAnimState() != fesync::NO_FRIENDS_ANIM_STATE)
                mServices->ShowDialog(HASH_DLG_ON_FRIENDS, this, nullptr);
        } else {
            mServices->ShowDialog(HASH_DLG_NO_ACCOUNT_SIGN_IN, this, nullptr);
        }
        return true;
    }
    if (event.mKind != cFEDialogManager::EVENT_KIND_ANSWER) return false;
    const uint32_t answer = static_cast<uint32_t>(event.mValue);
    // The raised notice is matched first and by key. Since several kinds share a key, mRaisedKind
    // and not the key decides what the answer does.
    if (const fesync::tNotice* raised = fesync::GetNotice(mRaisedKind); raised != nullptr && event.mNameHash == raised->mKey) {
        AnswerNotice(mRaisedKind);
        return true;
    }
    switch (event.mNameHash) {
        case HASH_DLG_LOST_PROGRESS:
        case HASH_DLG_NO_PROFILE_SIGN_IN:
        case HASH_DLG_SAVE_CONFIRM:
        case HASH_DLG_QUIT_GAME_CONFIRM:
        case HASH_DLG_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES:
            HandleAnswer(event.mNameHash, answer);
            return true;
        // The small pause menu's answer needs no action here, but is claimed so that it goes no
        // further.
        case HASH_DLG_ON_MINI_PAUSE_MENU: return true;
        case HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN: AnswerJoinConfirmation(answer); return true;
        default: return false;
    }
}

// ---- The quit timer ----

void cFESynchronizer::StartQuitTimer() {
    // Without a timer only the flag is set; Update then never sees an alarm, and OnTimer accepts
    // any id.
    if (mQuitTimer != nullptr) mQuitTimer->StartAlarm(mQuitTimerMillis);
    mQuitTimerArmed = true;
}

// Ignores alarms after the flag was cleared and alarms of other timers. The quit is broadcast only
// while an online object exists, but the flag is cleared either way.
void cFESynchronizer::OnTimer(int32_t timerId) {
    if (!mQuitTimerArmed) return;
    if (mQuitTimer != nullptr && timerId != mQuitTimer->GetId()) return;
    dbLog("Quit timer times out. Quit now\n");
    if (mServices->HasOnline()) mServices->RaiseQuitOnline();
    mQuitTimerArmed = false;
}

void cFESynchronizer::OnQuitCommitted(bool connected) {
    if (connected) StartQuitTimer();
}

void cFESynchronizer::NoteQuitAnnounced(int32_t reason) { dbLog("[FESYNC] Quit announced, reason %d\n", reason); }

void cFESynchronizer::ClearLobbyTable() { dbLog("[FESYNC] Lobby table cleared\n"); }

// ---- The system menu ----

void cFESynchronizer::OnSystemMenu(int32_t state) {
    // Acts only on a real change: a second open or close is ignored, so suspension and controller
    // override are each made once and released once. States other than 0 and 1 do nothing.
    if (state == 1 && !mSystemMenuOpen) {
        if (mServices->GameExists()) {
            const int32_t flow = mServices->GetFlow();
            if (flow != cFlow::FLOW_STARTUP && flow != cFlow::FLOW_LEGAL_SCREEN && flow != cFlow::FLOW_LOAD_FE)
                mServices->SuspendViewports(fesync::SYSTEM_MENU);
            // Bit 0 remembers whether the cursor was shown and the other bits are kept: 0x06 with
            // a visible cursor becomes 0x07. It has to be read before the next line shows the
            // cursor.
            mSavedInputFlags = static_cast<uint8_t>((mSavedInputFlags & ~1u) | (mServices->IsCursorShown() ? 1u : 0u));
            mServices->SetCursorShown(true);
        }
        // Done even without a game, so the close branch can release the override without knowing
        // whether a game existed at opening.
        mServices->PushControllerOverride(0, fesync::SYSTEM_MENU);
        mSystemMenuOpen = true;
    } else if (state == 0 && mSystemMenuOpen) {
        if (mServices->GameExists()) {
            mServices->ResumeViewports(fesync::SYSTEM_MENU);
            // Puts the cursor back as it was at opening, from bit 0, instead of just hiding it.
            mServices->SetCursorShown((mSavedInputFlags & 1u) != 0);
        }
        mServices->ReleaseControllerOverride(fesync::SYSTEM_MENU);
        mSystemMenuOpen = false;
    }
}

// ---- Synchronised screens ----

int32_t cFESynchronizer::AddSyncedScreen(cFEOnlineListener* screen) {
    if (screen == nullptr) return -1;
    // Takes the first free slot and returns its index; -1 means a null screen or a full table. The
    // same screen added twice takes two slots.
    for (int32_t i = 0; i < fesync::MAX_SYNCED_SCREENS; ++i) {
        if (mSyncedScreens[i] != nullptr) continue;
        mSyncedScreens[i] = screen;
        return i;
    }
    dbLog("[FESYNC] No free synced-screen slot\n");
    return -1;
}

// Clears every slot holding the screen, so a double registration goes too. Slots are emptied and
// not moved up, which keeps the other screens' indices valid.
void cFESynchronizer::RemoveSyncedScreen(cFEOnlineListener* screen) {
    for (cFEOnlineListener*& slot : mSyncedScreens)
        if (slot == screen) slot = nullptr;
}

// Asks the screens in slot order and stops at the first that claims the notification; later ones
// do not see it. A screen may remove itself while being told, because the table keeps its size and
// order.
bool cFESynchronizer::NotifySyncedScreens(int32_t kind, const void* data) {
    for (cFEOnlineListener* screen : mSyncedScreens)
        if (screen != nullptr && screen->OnOnlineNotification(kind, data)) return true;
    return false;
}

// Registers with the synchroniser current at construction. With none at that moment the screen is
// not registered later by itself and gets no notifications.
cFESyncedScreen::cFESyncedScreen() : mSynchroniser(cFESynchronizer::Get()) {
    if (mSynchroniser != nullptr) mSyncSlot = mSynchroniser->AddSyncedScreen(this);
}

cFESyncedScreen::~cFESyncedScreen() {
    // A synchroniser that went before the screen is not touched.
    if (mSynchroniser != nullptr && mSynchroniser == cFESynchronizer::Get()) mSynchroniser->RemoveSyncedScreen(this);
}
