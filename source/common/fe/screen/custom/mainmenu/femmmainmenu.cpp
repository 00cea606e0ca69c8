// The press-start screen, the title menu, the join menu and the title background.
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"

#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/ratingsystem.h"
#include "library/systemlib/common/timer.h"
#include "platform/window/window.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/game.h"
#include "source/common/core/inputdevice.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesoundplayer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/online.h"
#include "source/common/online/user.h"
#include "source/common/storage/gamedata.h"

namespace {

// The state bits are separate masks for a widget's SetState and ClearState, so one can be cleared
// and set again without touching the others. STATE_DISABLE sits in the same word and is used below
// to switch a menu entry off.
constexpr uint32_t STATE_TRIGGER = 0x80;
constexpr uint32_t STATE_ENTER = 0x100;
constexpr uint32_t STATE_EXIT = 0x200;
constexpr uint32_t STATE_DISABLE = 0x8;
constexpr int32_t FRONT_END_CONTROLLER_STATE = 4;
// The number of controller slots, so valid slots run from 0 to 15. The value 16 itself is already
// out of range, both for an action's flags and for the slot that pressed start.
constexpr int32_t ALL_SLOTS = 16;

// The world used when no replacement is set. gWorld below is a borrowed pointer that nothing here
// deletes, so an object given to SetDefault must outlive its use or be withdrawn with
// SetDefault(nullptr).
cFEMainMenuWorld gGameWorld;
cFEMainMenuWorld* gWorld = nullptr;

// Names are compared by hash alone, since an event carries no string. A misspelt name here doesn't
// fail to compile; it just never matches.
bool Is(const tFEEventRecord& event, const char* name) { return event.mNameHash == HashName(name); }

// Returns null for a missing screen as well as for a missing widget. Callers rely on this: a
// non-null result also proves that the screen exists.
cFEWidget* Find(cFEScreen* screen, const char* name) {
    return screen != nullptr ? screen->FindChild(HashName(name)) : nullptr;
}

void Show(cFEScreen* screen, const char* name, bool on) {
    // A layout that lacks the named widget is left as it is, so the same call can serve layouts
    // with different contents.
    if (cFEWidget* widget = Find(screen, name)) widget->SetFlag(cFEWidget::VISIBLE, on);
}

// A state animation starts again: its bit cleared and set.
void Restart(cFEWidget* widget, uint32_t state) {
    if (widget == nullptr) return;
    widget->ClearState(state);
    widget->SetState(state);
}

// A navigation with the target's entry mode {1, mode}.
bool Navigate(cFEScreen* screen, const char* node, int32_t mode) {
    // False means that no navigation was requested because the handler has no screen. Otherwise
    // the result is whatever the screen answers to the request.
    if (screen == nullptr) return false;
    const tFENavParams params{1, mode};
    return screen->RequestNavigation(HashName(node), &params);
}

// The controller a widget's action came with (an action is handled with its slot); the front end's
// active one for another event.
int32_t ControllerOf(const tFEEventRecord& event, uint32_t flags) {
    // Flags hold a slot only for an action event. An action with flags 3 gives controller 3; an
    // action with flags 16, or an event of another kind, gives the active controller instead.
    return event.mKind == tFEEventRecord::KIND_ACTION && flags < ALL_SLOTS ? static_cast<int32_t>(flags)
                                                                           : cFEGameData::GetActiveController();
}

// Walks from the game to its scene, its AI manager and the mission manager, testing each link. The
// result is null while one of them is absent, so it is fetched again on each use and not kept.
cMissionManager* GameMissions() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

// The keyboard's slot, the one the front end follows on a machine that has one; NO_SLOT without.
int32_t KeyboardSlot() {
    // The list names all 16 slots, so the keyboard is found wherever it is registered. Advance and
    // TakeInvite depend on both getting the same answer when they decide about redirects.
    return cController::FindSlotWithDeviceKind(DEVICE_KIND_KEYBOARD_MOUSE,
                                               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

// The edition is asked through the current world on each call, not cached, so a world set with
// SetDefault also decides which edition the screens behave as.
bool PrologueEdition() { return cFEMainMenuWorld::Get().GetSwitch("enable_prolog_experience"); }
bool DemoEdition() { return cFEMainMenuWorld::Get().GetSwitch("enable_e3_demo_experience"); }

}  // namespace

// ---- The game's world ----

void cFEMainMenuWorld::SetDefault(cFEMainMenuWorld* world) { gWorld = world; }
// Returns a reference that is always valid: the replacement when one is set, otherwise the static
// game world. The screens fetch it anew in each method, so a change of world takes effect at their
// next call.
cFEMainMenuWorld& cFEMainMenuWorld::Get() { return gWorld != nullptr ? *gWorld : gGameWorld; }

bool cFEMainMenuWorld::GetSwitch(const char* key) {
    if (key == nullptr) return false;
    // The table is rebuilt on each call and so reads the present values in gConfig. A switch is
    // visible to the screens only when it has a row here.
    const struct {
        const char* mKey;
        bool mOn;
    } switches[] = {
        {"enable_prolog_experience", gConfig.enable_prolog_experience != 0},
        {"enable_epilog_experience", gConfig.enable_epilog_experience != 0},
        {"enable_e3_demo_experience", gConfig.enable_e3_demo_experience != 0},
        {"enable_soak_test", gConfig.enable_soak_test != 0},
        {"enable_dev_only_debug_tiwwchnt", gConfig.enable_dev_only_debug_tiwwchnt != 0},
        {"enable_debug_jump_menu", gConfig.enable_debug_jump_menu != 0},
        {"always_show_mouse", gConfig.always_show_mouse != 0},
        {"is_testing_p2p", gConfig.is_testing_p2p != 0},
    };
    // The comparison is exact and case-sensitive. A key without a row falls through to false, so a
    // mistyped key behaves like a switch that is off.
    for (const auto& entry : switches)
        if (std::strcmp(entry.mKey, key) == 0) return entry.mOn;
    return false;
}

int32_t cFEMainMenuWorld::GetSoakTimeout() { return static_cast<int32_t>(gConfig.soak_test_timeout_in_seconds); }
void cFEMainMenuWorld::SetSoakTimerExpired(bool on) { gConfig.soak_test_timer_expired_DONT_USE = on; }
const char* cFEMainMenuWorld::GetDefaultLevel() { return gConfig.DefaultLevel; }
const char* cFEMainMenuWorld::GetDefaultMission() { return gConfig.DefaultMission; }

float cFEMainMenuWorld::GetFrameStep() {
    const cGame* game = cGame::Instance();
    // Without a game the step is zero, which makes the press-start timers stand still instead of
    // running on an invented frame time.
    return game != nullptr ? game->GetLastStepSeconds() : 0.0f;
}

double cFEMainMenuWorld::GetSeconds() { return GetSecondsSinceStart(); }

bool cFEMainMenuWorld::IsAnyDialogOpen() {
    // Without a dialog manager nothing counts as open. The idle clocks of both menus depend on
    // this answer, because an open dialog holds them back.
    const cFEDialogManager* dialogs = cFEDialogManager::Instance();
    return dialogs != nullptr && dialogs->GetTopDialog() != nullptr;
}

bool cFEMainMenuWorld::IsDialogOpen(const char* key) {
    const cFEDialogManager* dialogs = cFEDialogManager::Instance();
    return dialogs != nullptr && dialogs->IsDialogOpen(HashName(key));
}

void cFEMainMenuWorld::ShowDialog(const char* key, int32_t textId, cFEScreen* owner) {
    ::ShowDialog(HashName(key), owner, textId > 0 ? cFEStringTable::GetString(textId) : nullptr, nullptr, 0);
}

void cFEMainMenuWorld::CloseDialog(const char* key, cFEScreen* owner) {
    if (cFEDialogManager* dialogs = cFEDialogManager::Instance()) dialogs->CloseDialog(HashName(key), owner);
}

bool cFEMainMenuWorld::IsLoadingActive() {
    const cFEScreenManager* manager = cFEScreenManager::Get();
    return manager != nullptr && manager->IsLoadingActive();
}

bool cFEMainMenuWorld::IsContentScanFinished() {
    const cDLCManager* content = GetDLCManager();
    // No content manager counts as finished, while IsContentScanning then answers false. Together
    // these let Proceed go straight to the profile load when there is nothing to scan.
    return content == nullptr || content->IsEnumerated();
}

bool cFEMainMenuWorld::IsContentScanning() {
    const cDLCManager* content = GetDLCManager();
    return content != nullptr && content->IsBusy();
}

void cFEMainMenuWorld::StartContentScan() {
    if (cDLCManager* content = GetDLCManager()) content->Start();
}

void cFEMainMenuWorld::TickContentScan() {
    if (cDLCManager* content = GetDLCManager()) content->Update();
}

bool cFEMainMenuWorld::HasCorruptContent() {
    const cDLCManager* content = GetDLCManager();
    return content != nullptr && content->HasSeenError();
}

void cFEMainMenuWorld::StartSaveLoad(int32_t operation, bool retry) {
    // The operation number and the retry flag go to the wrapper unchanged. The outcome does not
    // come back from this call; the screens learn it from events such as Bootup_Done.
    if (cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get()) wrapper->StartOperation(operation, retry);
}

// An operation that has not ended by itself is ended; one whose loaded game is still being taken in is
// left to finish.
void cFEMainMenuWorld::EndSaveLoad() {
    // All three conditions must hold before Cancel: a wrapper exists, an operation is active and
    // its post-load state is idle. Calling this after an operation has ended by itself therefore
    // does nothing, which lets the event handlers call it without checking first.
    cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get();
    if (wrapper != nullptr && wrapper->IsActive() && wrapper->GetPostLoadState() == cFESaveLoadWrapper::POST_LOAD_IDLE)
        wrapper->Cancel();
}

void cFEMainMenuWorld::PlayAudio(const char* name) { PostFrontEndAudioEvent(cAudioEvent(name)); }

bool cFEMainMenuWorld::IsMoviePlaying() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    return movies != nullptr && movies->IsPlaying();
}

void cFEMainMenuWorld::StopMovie() {
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) movies->Skip(0);
}

void cFEMainMenuWorld::StopAllMovies() { cFESystem::StopFrontEndMovies(); }

void cFEMainMenuWorld::QueueMovie(const char* path, bool secondFlag) {
    cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // Without a movie manager nothing is queued and no event follows from here, so a caller must
    // not take the return of this method as proof that a movie will play.
    if (movies == nullptr) return;
    tMovieRequest request;
    request.mPath = path;
    request.mFromArchive = 0;
    const cLevel* level = cLevel::Instance();
    // Both heap fields get the same index, the current level's load heap. Without a level it is
    // index 0.
    request.mHeapA = request.mHeapB = level != nullptr ? level->GetHeapIndex(cLevel::HEAP_LOAD_AND_DECOMP) : 0;
    request.mVolume = 1.0f;  // the "Cinematics" channel's volume: full until game audio answers it
    request.mSkippable = 1;
    request.mBlendMode = secondFlag ? 1 : 0;
    // The front-end system is told only about a movie that the queue accepted. Noting a refused
    // request would leave it counting on a movie that is not there.
    if (movies->Queue(request) && cFESystem::Instance() != nullptr) cFESystem::Instance()->NoteMovieQueued();
}

void cFEMainMenuWorld::PostQuit() { window::PostQuitMessage(0); }
void cFEMainMenuWorld::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }
bool cFEMainMenuWorld::IsDeviceActive(int32_t slot) { return cController::IsDeviceActive(slot); }

void cFEMainMenuWorld::SetCurrentGameMode(int32_t mode) {
    cGameData* data = cGameData::Instance();
    // The mode manager belongs to the game data. When either is missing, the mode stays as it was
    // and the caller is not told.
    if (cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr) modes->SetCurrentMode(mode);
}

void cFEMainMenuWorld::SetScreenSet(int32_t set) { cFESystem::SetScreenSet(set); }
void cFEMainMenuWorld::SwitchScreenSet(int32_t set) { cFESystem::SwitchScreenSet(set); }

void cFEMainMenuWorld::SetStartLevel(int32_t level) {
    if (cFlow* flow = cFlow::Instance()) flow->SetStartLevel(level);
}

void cFEMainMenuWorld::SetNavigationTarget(const char* node) {
    if (cFEManager* manager = cFEManager::Instance()) manager->SetNavigationTarget(HashName(node));
}

int32_t cFEMainMenuWorld::GetInviteState() {
    const cFESynchronizer* sync = cFESynchronizer::Get();
    // Without a synchroniser the state reads as 0, and ResetInviteState then has nothing to reset.
    return sync != nullptr ? sync->GetInviteState() : 0;
}

void cFEMainMenuWorld::ResetInviteState() {
    if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->ResetInviteState();
}

bool cFEMainMenuWorld::IsCoopSessionReady() {
    cFESynchronizer* sync = cFESynchronizer::Get();
    return sync != nullptr && sync->IsCoopSessionReady();
}

void cFEMainMenuWorld::RaiseSyncDialog(int32_t kind, int32_t textId) {
    if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->RaiseDialog(kind, textId);
}

void cFEMainMenuWorld::CloseExchangingData() {
    if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->CloseExchangingDataDialog();
}

void cFEMainMenuWorld::ShowExchangingData() {
    if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->ShowExchangingDataDialog();
}

bool cFEMainMenuWorld::IsRatingSystemDetected() {
    // True only when a rating system exists and its index differs from the rest-of-the-world one.
    // A missing system and the rest-of-the-world index therefore give the same answer, and the
    // title background picks the same mark for both.
    return gRatingSystem != nullptr && gRatingSystem->GetIndex() != cRatingSystem::REST_OF_THE_WORLD_INDEX;
}

bool cFEMainMenuWorld::HasActiveUserList() {
    return cOnline::Instance() != nullptr && cOnline::GetActiveUser() != nullptr;
}

void cFEMainMenuWorld::BroadcastQuitOnline() { cFESyncServices().RaiseQuitOnlineFor(0); }

int32_t cFEMainMenuWorld::GetMissionMode() {
    const cMissionManager* missions = GameMissions();
    // The value -1 stands for no mission manager. DebugEnter compares the mode with 0 and 1 only,
    // so -1 selects no fallback mission there.
    return missions != nullptr ? missions->GetMissionMode() : -1;
}

bool cFEMainMenuWorld::FindMission(const char* name, tFEStartMission* mission) {
    cMissionManager* missions = GameMissions();
    // A null or empty name is never looked up. The result counts as found only if the mission also
    // has a definition, because the start time and the levels are read from it.
    const cMission* found =
        missions != nullptr && name != nullptr && name[0] != '\0' ? missions->FindMission(name) : nullptr;
    if (found == nullptr || found->mDefinition == nullptr) return false;
    // The output is optional, and it is written only on success. After a false result the caller's
    // structure still holds what it had before.
    if (mission != nullptr) {
        mission->mStartTime = found->mDefinition->mStartTime;
        mission->mFirstLevel = found->mDefinition->mLevelRequiredToStart;
        mission->mSecondLevel = found->mDefinition->mLevelToStartAtIfDebugging;
    }
    return true;
}

void cFEMainMenuWorld::ApplyStartMission(const char* name, const tFEStartMission& mission) {
    cMissionManager* missions = GameMissions();
    // The level flags, the clock and the mission name are three separate steps, each skipped when
    // its manager is missing. The name is stored in any case, so the next level load can still
    // pick up the mission.
    if (cMission* found = missions != nullptr ? missions->FindMission(name) : nullptr) found->ApplyLevelFlags();
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->SetTime(mission.mStartTime);
    // The level that loads next starts this mission (its debug jump takes the name once).
    SafeStrCopy(gConfig.DefaultMission, name, sizeof(gConfig.DefaultMission));
}

bool cFEMainMenuWorld::IsPrologueFoundUnannounced() {
    const cGameOptions* options = cGameOptions::Instance();
    // Answers true only while the prologue has been found and not yet announced.
    // MarkPrologueAnnounced ends that, so the title menu raises its dialog once and not on each
    // Reset.
    return options != nullptr && options->mPrologueFound != 0 && !options->mPrologueAnnounced;
}

void cFEMainMenuWorld::MarkPrologueAnnounced() {
    if (cGameOptions* options = cGameOptions::Instance()) options->mPrologueAnnounced = true;
}

bool cFEMainMenuWorld::IsAnySaveSlotUsed() {
    for (int32_t slot = 0; slot < cFEGameData::NUM_SLOTS; ++slot) {
        const tSaveSlotSummaryEntry* summary = cFEGameData::GetSlotSummary(slot);
        // One filled slot is enough. A slot without a summary counts as unused, so with no
        // summaries at all the answer is false and the prologue transfer uses operation 10 rather
        // than 11.
        if (summary != nullptr && summary->mFilled != 0) return true;
    }
    return false;
}

bool cFEMainMenuWorld::TakeDemoRestart() {
    cGameData* data = cGameData::Instance();
    // Reads and clears the flag in one step, so one ended demo game gives true exactly once.
    // ClearDemoRestart drops the flag without reporting it.
    if (data == nullptr || !data->GetDemoRestartFlag()) return false;
    data->SetDemoRestartFlag(false);
    return true;
}

void cFEMainMenuWorld::ClearDemoRestart() {
    if (cGameData* data = cGameData::Instance()) data->SetDemoRestartFlag(false);
}

void cFEMainMenuWorld::ForgetSlotSummaries() { cFEGameData::ForgetSlotSummaries(); }

void cFEMainMenuWorld::PollTestManager() {
    const cFlow* flow = cFlow::Instance();
    const GamestateMan* manager = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    // The test manager is told whether the game state manager is free. Having no manager counts as
    // free, since nothing can then be busy.
    GetCustomTestManager().OnReachedMainMenu(manager == nullptr || !manager->IsBusy(false));
}

bool cFEMainMenuWorld::SetUserController(int32_t controller) {
    cUser* user = cOnline::Instance() != nullptr ? cOnline::GetActiveUser() : nullptr;
    // False means there is no online system or no active user. The claim in Advance ignores the
    // result, because a controller must be usable without an online user.
    if (user == nullptr) return false;
    user->SetControllerIndex(controller);
    return true;
}

// The platform's invitations are not built: the pending one is the synchroniser's, whose user is the
// controller that accepted it.
bool cFEMainMenuWorld::TakePendingInvite(int32_t* controller) {
    const cFESynchronizer* sync = cFESynchronizer::Get();
    // Only reads the synchroniser's invitation; the stored user is not cleared here, so a second
    // call can report the same one. The output is left alone when there is no invitation.
    if (cOnline::Instance() == nullptr || sync == nullptr || sync->GetInviteUser() == fesync::NO_INVITE_USER)
        return false;
    if (controller != nullptr) *controller = sync->GetInviteUser();
    return true;
}

// ---- Press-start ----

cFEMMPressStart::~cFEMMPressStart() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Leaving the screen by whatever route stops a movie still running, so the attract movie
    // doesn't play on over the next screen.
    world.StopMovie();
    // A demo game that ended starts the next visitor on empty slots.
    if (DemoEdition() && world.TakeDemoRestart()) world.ForgetSlotSummaries();
}

bool cFEMMPressStart::Init() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    mState = STATE_IDLE;
    // From here until a claim the front end has no controller. The options reset flag set below
    // stays on until GoToTitle clears it on the way to the title menu.
    cFEGameData::SetActiveController(cFEGameData::NO_CONTROLLER);
    cFEGameData::SetOptionsResetFlag(true);
    world.PollTestManager();
    mTestTickTimer = TEST_TICK_SECONDS;
    mSignInRequested = false;
    mContinuePending = false;
    // The first attract countdown is the soak timeout alone; later ones add
    // ATTRACT_REPEAT_SECONDS. With a timeout of 60, for instance, the first exit animation starts
    // after 60 seconds of uninterrupted waiting.
    mAttractTimer = static_cast<float>(world.GetSoakTimeout());
    world.SetSoakTimerExpired(false);
    mAttractPlaying = false;
    mAttractDue = false;
    mProfileLoading = false;
    // Update counts this down by one each frame, and HandleInput swallows presses until it reaches
    // zero.
    mInputLockFrames = INPUT_LOCK_FRAMES;
    // These widgets may be missing from a layout, so each later use tests its pointer. They are
    // looked up again at every Init because they belong to the screen.
    mNormalView = Find(mScreen, "NormalView");
    mMovieView = Find(mScreen, "MovieView");
    mMovieFade = mMovieView != nullptr ? mMovieView->FindChild(HashName("movie_fade")) : nullptr;
    mTitleLogo = Find(mScreen, "w_title_bg_main");
    if (mNormalView != nullptr) mNormalView->SetFlag(cFEWidget::VISIBLE, true);
    if (mMovieView != nullptr) mMovieView->SetFlag(cFEWidget::VISIBLE, false);
    if (mMovieFade != nullptr) mMovieFade->ClearState(STATE_TRIGGER);
    return true;
}

void cFEMMPressStart::Reset() {
    // With no active device the keyboard's prompts are shown and the controller option is off.
    if (cController::CountActiveDevices() > 0) return;
    cController::SetKeyboardMouseMode(true);
    if (cGameOptions* options = cGameOptions::Instance()) options->mPadOnly = 0;
    dbLog("[FE] Press start: no active input device\n");
}

bool cFEMMPressStart::Update() {
    // The lock runs down before the state is handled and in every state, so waiting for the
    // content scan also uses it up.
    if (mInputLockFrames > 0) --mInputLockFrames;
    switch (mState) {
        case STATE_IDLE: IdleUpdate(); break;
        case STATE_SCAN_FIRST:
        case STATE_SCAN_SECOND: UpdateScan(); break;
        case STATE_LOAD:
            // The boot-time profile and storage check; its done events lead on to the title menu.
            mState = STATE_IDLE;
            mProfileLoading = true;
            cFEMainMenuWorld::Get().StartSaveLoad(0, false);
            break;
        default: break;
    }
    return true;
}

void cFEMMPressStart::IdleUpdate() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    const float dt = world.GetFrameStep();
    // The content scan goes on in the background while the screen waits for start.
    if (!world.IsContentScanFinished() && world.IsContentScanning()) world.TickContentScan();
    // Polls the test manager at intervals of TEST_TICK_SECONDS, not each frame. The timer is set
    // back to the full interval and any overshoot is dropped.
    mTestTickTimer -= dt;
    if (mTestTickTimer < 0.0f) {
        world.PollTestManager();
        mTestTickTimer = TEST_TICK_SECONDS;
    }
    // A soak test keeps the countdown running in each edition, during loading and while the
    // attract movie plays. Otherwise all four conditions must hold: no attract movie, no loading,
    // and neither the prologue nor the epilogue edition. An open dialog stops the countdown in
    // both cases.
    const bool soak = world.GetSwitch("enable_soak_test");
    const bool runs = soak || (!mAttractPlaying && !world.IsLoadingActive() && !PrologueEdition() &&
                               !world.GetSwitch("enable_epilog_experience"));
    if (runs && !world.IsAnyDialogOpen()) {
        mAttractTimer -= dt;
        if (mAttractTimer <= 0.0f) {
            // The jump to the debug screen needs the soak test, a developer switch and neither
            // special edition. Returning at once keeps the attract sequence and a pending claim
            // from acting on a screen that is being left.
            if (soak && !PrologueEdition() && !DemoEdition() && world.GetSwitch("enable_dev_only_debug_tiwwchnt")) {
                world.SetSoakTimerExpired(true);
                Navigate(mScreen, "DebugJump", 0);
                return;
            }
            world.StopMovie();
            Restart(mTitleLogo, STATE_EXIT);
            // The movie doesn't start here. The logo's exit animation plays first, and its
            // logo_in_done event finds this flag and calls StartAttract. The timer is set again
            // below so that the next frame doesn't restart the animation.
            mAttractDue = true;
            mAttractTimer = static_cast<float>(world.GetSoakTimeout()) + ATTRACT_REPEAT_SECONDS;
            // Without a title logo no animation ends to start the movie: it starts now.
            if (mTitleLogo == nullptr) StartAttract();
        }
    }
    // A sign-in or an accepted invitation continues here and not inside its event. Proceed clears
    // the flag once the user is signed in; until then it runs each idle frame and raises the
    // sign-in dialog only if that isn't already open.
    if (mContinuePending) Proceed(cFEGameData::GetActiveController());
}

void cFEMMPressStart::EnterWait(int32_t state) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Entering a wait shows its dialog before the state is stored. The same dialog key serves both
    // scan stages with a different text, so UpdateScan has to close the first before it enters the
    // second.
    if (state == STATE_SCAN_FIRST) {
        // The content manager has one stage: the first wait passes straight to the second.
        world.ShowDialog("DlgSystemBusy", TEXT_SCAN_FIRST, mScreen);
    } else if (state == STATE_SCAN_SECOND) {
        // The scan is started only if it isn't already running, because IdleUpdate may have been
        // advancing one since before the player pressed start.
        if (!world.IsContentScanning()) world.StartContentScan();
        world.ShowDialog("DlgSystemBusy", TEXT_SCAN_SECOND, mScreen);
    }
    mState = state;
}

void cFEMMPressStart::UpdateScan() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    if (mState == STATE_SCAN_FIRST) {
        world.CloseDialog("DlgSystemBusy", mScreen);
        EnterWait(STATE_SCAN_SECOND);
        return;
    }
    world.TickContentScan();
    // Waits only while the scan is both unfinished and running. A scan that stopped without
    // finishing also ends the wait, so the player isn't held behind the busy dialog for good.
    if (!world.IsContentScanFinished() && world.IsContentScanning()) return;
    world.CloseDialog("DlgSystemBusy", mScreen);
    if (world.HasCorruptContent()) {
        // Update does nothing in this state. The screen rests until the DlgOnDLCCorrupt event
        // moves it to STATE_LOAD, so damaged content delays the profile load but doesn't prevent
        // it.
        mState = STATE_CORRUPT;
        world.ShowDialog("DlgOnDLCCorrupt", TEXT_CORRUPT, mScreen);
    } else {
        mState = STATE_LOAD;
    }
}

bool cFEMMPressStart::HandleInput(int32_t code, int32_t slot) {
    // Returning true marks the input as handled, so during the lock it doesn't reach another
    // handler either.
    if (mInputLockFrames > 0) return true;
    if (code != FE_INPUT_ACCEPT && code != FE_INPUT_START && code != FE_INPUT_POINTER_CLICK) return false;
    // The press is turned into the same Advance event a widget can send, with the slot in its
    // value. Both routes therefore pass the one guard in HandleEvent that refuses a second claim.
    return HandleEvent({tFEEventRecord::KIND_ACTION, HashName("Advance"), slot, 0}, 0);
}

void cFEMMPressStart::Advance(int32_t slot) {
    // A slot outside 0 to 15 is replaced by 0, so an event without a usable slot still claims a
    // controller and the calls below get a valid index.
    if (slot < 0 || slot >= ALL_SLOTS) slot = 0;
    // On a machine with a keyboard the keyboard's slot is the one the front end follows: a pad that
    // pressed start is redirected onto it.
    const int32_t keyboard = KeyboardSlot();
    int32_t chosen = slot;
    if (keyboard != cController::NO_SLOT) {
        // Suppose the keyboard is on slot 0. A pad pressing start on slot 2 is redirected to slot
        // 0, and slot 0 is claimed. If the keyboard itself pressed, NO_SLOT is passed as the
        // redirect's source and slot 0 is claimed as well. Without a keyboard the pad keeps its
        // own slot 2.
        cController::SetRedirect(keyboard, slot == keyboard ? cController::NO_SLOT : slot);
        chosen = keyboard;
    }
    // The player plays with what pressed start: keyboard and mouse, or a pad (whose rumble then mixes and
    // which the mouse no longer steers).
    const int32_t kind = cController::GetDeviceKind(slot);
    cController::SetKeyboardMouseMode(kind == DEVICE_KIND_KEYBOARD || kind == DEVICE_KIND_MOUSE ||
                                      kind == DEVICE_KIND_KEYBOARD_MOUSE);
    // From here on the claimed slot is handed to each holder of a controller index: the user, the
    // front end, the game data, the options and the AI manager. They must agree, or menus and play
    // would listen to different devices, so a new holder belongs in this block.
    cFEMainMenuWorld::Get().SetUserController(chosen);
    if (cFEScreenManager* manager = cFEScreenManager::Get()) manager->RefreshControllerMask();
    cFEGameData::SetActiveController(chosen);
    if (cGameData* data = cGameData::Instance()) data->SetControllerIndex(chosen);
    if (cGameOptions* options = cGameOptions::Instance()) options->SetController(chosen);
    // The local player follows the front end's controller (the synchroniser's notice).
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->OnLocalControllerChanged(chosen, chosen);
    cFEMainMenuWorld::Get().PlayAudio("PressStart");
    dbLog("[FE] Press start: controller %d claimed (pressed on slot %d)\n", chosen, slot);
    Proceed(chosen);
}

// The blocking wait runs inside its caller in this build: no frame finds it busy, so the claim goes on.
void cFEMMPressStart::Proceed(int32_t) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Drops a profile change noted earlier, so that when the load ends GoToTitle reacts only to a
    // change that happened after this point.
    if (cGameData* data = cGameData::Instance()) data->SetProfileEventFlag(false);
    if (world.IsSignedIn()) {
        mSignInRequested = false;
        mContinuePending = false;
        // With the scan finished the next update starts the profile load directly. Otherwise the
        // two scan stages come first and lead to the same state.
        if (world.IsContentScanFinished())
            mState = STATE_LOAD;
        else
            EnterWait(STATE_SCAN_FIRST);
        return;
    }
    // The dialog is raised only when it isn't already showing, because IdleUpdate can come here
    // every frame while a claim is pending.
    if (!world.IsDialogOpen("DlgSaveLoadNotSignIn")) world.ShowDialog("DlgSaveLoadNotSignIn", 0, mScreen);
}

void cFEMMPressStart::GoToTitle() {
    // Cleared on both paths below, so that start can be pressed again if the screen stays. If the
    // profile changed during the load, the flag is used up and there is no navigation: the player
    // has to claim a controller again for the new profile.
    mProfileLoading = false;
    cGameData* data = cGameData::Instance();
    if (data != nullptr && data->GetProfileEventFlag()) {
        data->SetProfileEventFlag(false);
        return;
    }
    cFEGameData::SetOptionsResetFlag(false);
    dbLog("[FE] Press start: the profile is loaded, on to the title menu\n");
    Navigate(mScreen, "TitleScreen", 0);
}

void cFEMMPressStart::StartAttract() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Cleared first, so that a later logo_in_done event doesn't start the movie again.
    mAttractDue = false;
    world.PlayAudio("AttractMovieStart");
    mAttractPlaying = true;
    if (mNormalView != nullptr) mNormalView->SetFlag(cFEWidget::VISIBLE, false);
    if (mMovieView != nullptr) mMovieView->SetFlag(cFEWidget::VISIBLE, true);
    // The fade is restarted over the movie view and stays visible until MovieStarted hides it,
    // covering the gap before the first picture. Old movies are stopped before the new one is
    // queued, since stopping afterwards would hit the new one too.
    Restart(mMovieFade, STATE_TRIGGER);
    world.StopAllMovies();
    world.QueueMovie(ATTRACT_MOVIE, false);
    dbLog("[FE] Press start: the attract movie starts\n");
}

void cFEMMPressStart::EndAttract() {
    // Undoes StartAttract: the normal view returns, the fade is made ready for the next run and
    // the logo plays its entry. An invitation calls this even when no attract movie is running, so
    // each step must also work on an idle screen.
    cFEMainMenuWorld::Get().StopMovie();
    if (mNormalView != nullptr) mNormalView->SetFlag(cFEWidget::VISIBLE, true);
    if (mMovieView != nullptr) mMovieView->SetFlag(cFEWidget::VISIBLE, false);
    if (mMovieFade != nullptr) {
        mMovieFade->SetFlag(cFEWidget::VISIBLE, true);
        mMovieFade->ClearState(STATE_TRIGGER);
    }
    Restart(mTitleLogo, STATE_ENTER);
    if (mAttractPlaying) dbLog("[FE] Press start: the attract movie ended\n");
    // Cleared last because the log line above still needs it. A MovieStopped event that arrives
    // later finds it false and is passed on, so the end is not handled twice.
    mAttractPlaying = false;
}

bool cFEMMPressStart::HandleEvent(const tFEEventRecord& event, uint32_t) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // The meaning of the value depends on the event: a dialog puts the hash of its answer there,
    // while Advance puts a slot number there. This flag is therefore read only in the dialog
    // branches.
    const bool yes = static_cast<uint32_t>(event.mValue) == HashName("Yes");
    if (Is(event, "Advance")) {
        // One claim at a time, none while its profile loads: the redirected pad reads through the
        // keyboard's slot too, and a key that is both accept and start arrives twice in its frame; a
        // second claim would undo the redirect.
        if (mState == STATE_IDLE && !mProfileLoading) Advance(event.mValue);
        return true;
    }
    if (Is(event, "Bootup_Done") || Is(event, "DlgSaveLoadBootupLoadFailed") || Is(event, "DlgSaveLoadNoFile")) {
        // The operation is ended before the navigation, so that no storage work remains active
        // behind the title menu. A failed load or a missing file takes the same way on as a
        // success.
        world.EndSaveLoad();
        GoToTitle();
        return true;
    }
    if (Is(event, "DlgSaveLoadStorageCancel") || Is(event, "DlgSaveLoadDeviceChanged") ||
        Is(event, "DlgSaveLoadNoFreespace")) {
        // Yes starts the boot check again from the beginning, not as a retry. Any other answer
        // gives it up and goes on to the title menu, so a storage problem doesn't lock the player
        // out.
        if (yes) {
            world.StartSaveLoad(0, false);
        } else {
            world.EndSaveLoad();
            GoToTitle();
        }
        return true;
    }
    if (Is(event, "DlgSaveLoadNotSignIn")) {
        if (yes) {
            // Remembers that this screen asked for the sign-in. A ProfileChange event without this
            // mark is taken but doesn't continue the claim.
            mSignInRequested = true;
            world.OpenSignIn();
        } else {
            GoToTitle();
        }
        return true;
    }
    if (Is(event, "ProfileChange")) {
        if (mSignInRequested) mContinuePending = true;
        return true;
    }
    if (Is(event, "GameInvites")) {
        EndAttract();
        TakeInvite();
        return true;
    }
    if (Is(event, "DlgGenericOk")) {
        world.StartSaveLoad(3, true);
        return true;
    }
    if (Is(event, "DlgSaveLoadSaveDone")) {
        GoToTitle();
        return true;
    }
    if (Is(event, "MovieStarted")) {
        // The movie has a picture now, so the fade that covered its start is hidden. False is
        // returned so that others can see the event as well.
        if (mAttractPlaying && mMovieFade != nullptr) mMovieFade->SetFlag(cFEWidget::VISIBLE, false);
        return false;
    }
    if (Is(event, "MovieStopped")) {
        if (!mAttractPlaying) return false;
        world.PlayAudio("AttractMovieEnd");
        EndAttract();
        return true;
    }
    if (Is(event, "FEShowHud")) {
        Restart(mTitleLogo, STATE_ENTER);
        return false;
    }
    if (Is(event, "logo_in_done")) {
        // Only an exit animation started by the attract timer has set mAttractDue, so the event
        // has no effect here at other times.
        if (mAttractDue) StartAttract();
        return false;
    }
    if (Is(event, "DlgOnDLCCorrupt")) {
        mState = STATE_LOAD;
        return false;
    }
    return false;
}

// The invitation's controller becomes the front end's (the keyboard's slot when the pad that took it
// is redirected there), and the claim goes on with the next update.
void cFEMMPressStart::TakeInvite() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    int32_t controller = cFEGameData::NO_CONTROLLER;
    // Without a pending invitation nothing is changed, and the screen goes on waiting for start.
    if (!world.TakePendingInvite(&controller)) return;
    if (cFEScreenManager* manager = cFEScreenManager::Get()) manager->RefreshControllerMask();
    world.SetUserController(controller);
    const int32_t keyboard = KeyboardSlot();
    // Suppose the keyboard is on slot 0 and pad 2 is redirected to it. An invitation accepted by
    // pad 2 makes 0 the active controller, since the pad is read through that slot. One accepted
    // by pad 3 makes 3 active.
    const bool redirected = keyboard != cController::NO_SLOT && cController::GetRedirect(keyboard) == controller;
    cFEGameData::SetActiveController(redirected ? keyboard : controller);
    mContinuePending = true;
    dbLog("[FE] Press start: the invitation's controller %d takes the front end\n", cFEGameData::GetActiveController());
}

bool cFEMMPressStart::OnOnlineNotification(int32_t kind, const void*) {
    // A profile change while the sign-in dialog shows: the dialog goes.
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Only the dialog is dealt with here. The claim is continued by the separate ProfileChange
    // event, so closing the dialog doesn't skip the check in Proceed.
    if (kind != NOTE_PROFILE_CHANGED || !world.IsDialogOpen("DlgSaveLoadNotSignIn")) return false;
    world.CloseDialog("DlgSaveLoadNotSignIn", mScreen);
    return true;
}

// ---- Title menu ----

bool cFEMMMainMenu::Init() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // The controller state and the game mode are set on each visit, because other paths change
    // them: the game show entry, for one, leaves its own mode behind.
    world.SetControllerState(FRONT_END_CONTROLLER_STATE);
    world.SetCurrentGameMode(STORY_MODE);
    mState = STATE_MENU;
    mIdleStart = world.GetSeconds();
    mInputLockFrames = INPUT_LOCK_FRAMES;
    // The demo edition is tested before the prologue edition, here and in SetInitialFocus. If both
    // switches are on, the demo menu is shown and its entry gets the focus. With neither on, the
    // visibility set in the layout is kept.
    if (DemoEdition()) {
        Show(mScreen, "Main", false);
        Show(mScreen, "Demo", true);
        Show(mScreen, "Prologue", false);
        world.ClearDemoRestart();
    } else if (PrologueEdition()) {
        Show(mScreen, "Main", false);
        Show(mScreen, "Demo", false);
        Show(mScreen, "Prologue", true);
    }
    // The debug entries are both hidden and disabled. SetInitialFocus tests the same switch, so
    // the focus isn't placed on a hidden DebugEnter.
    if (!world.GetSwitch("enable_debug_jump_menu")) {
        for (const char* entry : {"DebugEnter", "DebugJump"}) {
            if (cFEWidget* widget = Find(mScreen, entry)) {
                widget->SetFlag(cFEWidget::VISIBLE, false);
                widget->SetState(STATE_DISABLE);
            }
        }
    }
    return true;
}

bool cFEMMMainMenu::SetInitialFocus() {
    if (mScreen == nullptr) return false;
    const char* entry = DemoEdition()                                          ? "StartDemo"
                        : PrologueEdition()                                    ? "StartPrologue"
                        : cFEMainMenuWorld::Get().GetSwitch("enable_debug_jump_menu") ? "DebugEnter"
                                                                               : "StartGame";
    cFEWidget* widget = Find(mScreen, entry);
    // False covers both a missing entry and a refused focus. No second entry is tried.
    return widget != nullptr && mScreen->FocusWidget(widget);
}

void cFEMMMainMenu::Reset() {
    if (cFEScreenManager* manager = cFEScreenManager::Get()) manager->RefreshControllerMask();
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    cGameData* data = cGameData::Instance();
    // A changed profile comes before the prologue notice. The notice isn't marked as announced in
    // that case, so it can still appear at a later Reset.
    if (data != nullptr && data->GetProfileEventFlag()) {
        world.RaiseSyncDialog(PROFILE_DIALOG_KIND, TEXT_PROFILE_CHANGED);
    } else if (world.IsPrologueFoundUnannounced()) {
        // Marked before the dialog is shown and whatever the answer will be, so declining the
        // transfer doesn't bring the question back.
        world.MarkPrologueAnnounced();
        world.ShowDialog("DlgPrologueDetected", 0, mScreen);
    }
}

void cFEMMMainMenu::ClientJoinCheck() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Only a client join opens the waiting dialog and starts the clock that Update measures. The
    // invitation state is reset in either case, so the same invitation isn't acted on twice.
    if (world.GetInviteState() == INVITE_CLIENT_JOIN) {
        world.ShowDialog("DlgOnClientJoin", TEXT_CLIENT_JOIN, mScreen);
        mState = STATE_JOIN_WAIT;
        mJoinWaitStart = world.GetSeconds();
    }
    world.ResetInviteState();
}

void cFEMMMainMenu::CloseJoinDialogs(cFEScreen* owner) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // Only dialogs that are open are closed, so this can be called from any stage of joining. The
    // data exchange dialog belongs to the synchroniser and is closed through it.
    for (const char* key : {"DlgSearchingForGame", "DlgOnClientJoin"})
        if (world.IsDialogOpen(key)) world.CloseDialog(key, owner);
    world.CloseExchangingData();
}

void cFEMMMainMenu::MatchmakingError() {
    // While in this state Update measures neither the idle time nor the join wait. The event of
    // the error dialog raised below brings the menu back to STATE_MENU.
    mState = STATE_FAILED;
    CloseJoinDialogs(mScreen);
    cFEMainMenuWorld::Get().ShowDialog("DlgOnMatchmakingError", TEXT_MATCHMAKING_ERROR, mScreen);
}

bool cFEMMMainMenu::IsIdle() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    if (world.IsAnyDialogOpen()) {
        // An open dialog restarts the idle clock, so the full IDLE_SECONDS run again after it
        // closes. Loading only withholds the answer and leaves the clock running.
        mIdleStart = world.GetSeconds();
        return false;
    }
    if (world.IsLoadingActive()) return false;
    return world.GetSeconds() - mIdleStart >= IDLE_SECONDS;
}

bool cFEMMMainMenu::Update() {
    if (mInputLockFrames > 0) --mInputLockFrames;
    // Idling counts only in the plain menu state. An intro movie or a running join would otherwise
    // be cut off by the return to press start.
    if (mState == STATE_MENU && IsIdle()) {
        dbLog("[FE] Title menu: idle, back to press start\n");
        Navigate(mScreen, "PressStart", 0);
        return false;
    }
    if (mState == STATE_JOIN_WAIT) {
        cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
        // The session is tested before the clock, so one that becomes ready in the same frame as
        // the timeout still counts as a success.
        if (world.IsCoopSessionReady()) {
            mJoinWaitStart = 0.0;
            if (!world.StartJoinStep()) MatchmakingError();
            mState = STATE_JOINED;
        } else if (world.GetSeconds() - mJoinWaitStart > JOIN_WAIT_SECONDS) {
            MatchmakingError();
            mJoinWaitStart = 0.0;
            mState = STATE_FAILED;
        }
    }
    return true;
}

bool cFEMMMainMenu::HandleInput(int32_t, int32_t) {
    // Locked input is swallowed and doesn't touch the idle clock. Later input restarts the clock
    // and is reported as not handled, so that the menu's widgets still receive it.
    if (mInputLockFrames > 0) return true;
    mIdleStart = cFEMainMenuWorld::Get().GetSeconds();
    return false;
}

void cFEMMMainMenu::StartGame(int32_t controller) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // A start from a controller that is no longer active is dropped without a message. The index
    // is stored before the screen set changes, so play begins with the controller that chose the
    // entry.
    if (!world.IsDeviceActive(controller)) return;
    if (cGameData* data = cGameData::Instance()) data->SetControllerIndex(controller);
    world.PlayAudio("GameStart");
    world.StopAllMovies();
    dbLog("[FE] Title menu: story game started with controller %d\n", controller);
    world.SetScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME);
}

// The developer's start: "DefaultLevel" chose the level at Init; otherwise "DefaultMission", or the
// edition's first mission when it names none, gives the start time, level flags and start level.
void cFEMMMainMenu::DebugEnter(int32_t controller) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    const char* level = world.GetDefaultLevel();
    // With a default level set, the whole mission search is skipped and only the game start
    // remains.
    if (level == nullptr || level[0] == '\0') {
        // A local copy is needed because ApplyStartMission writes the name back into
        // gConfig.DefaultMission, the very buffer the name may come from. Both have the same size,
        // so nothing is cut on the way back.
        char name[sizeof(gConfig.DefaultMission)] = {};
        SafeStrCopy(name, world.GetDefaultMission() != nullptr ? world.GetDefaultMission() : "", sizeof(name));
        tFEStartMission mission;
        bool found = world.FindMission(name, &mission);
        if (!found) {
            // With an empty or unknown DefaultMission, mode 0 tries Tutorial1 and mode 1 tries
            // PrologueCase1. In another mode the name stays as it was and the second search fails
            // like the first; the game is then started without a chosen mission.
            const int32_t mode = world.GetMissionMode();
            if (mode == 0) SafeStrCopy(name, "Tutorial1", sizeof(name));
            if (mode == 1) SafeStrCopy(name, "PrologueCase1", sizeof(name));
            found = world.FindMission(name, &mission);
        }
        if (found) {
            world.ApplyStartMission(name, mission);
            // The debugging level wins when there is one: a first level of 4 and a second of 9
            // start level 9, while 4 and 0 start level 4. If both are 0, the flow keeps the start
            // level it has.
            const int32_t start = mission.mSecondLevel != 0 ? mission.mSecondLevel : mission.mFirstLevel;
            if (start != 0) world.SetStartLevel(start);
            dbLog("[FE] Title menu: the developer start begins with %s\n", name);
        } else {
            dbLog("[FE] Title menu: the developer start finds no mission \"%s\"\n", name);
        }
    }
    StartGame(controller);
}

bool cFEMMMainMenu::MayGoOnline(int32_t privilege, int32_t secondPrivilege) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // The checks run from the widest to the narrowest: the peer-to-peer test switch passes all of
    // them, then the sign-in is tested, then the privileges. Each refusal raises its own dialog,
    // so the caller has only to stay where it is.
    if (world.GetSwitch("is_testing_p2p")) return true;
    if (!world.IsSignedIn()) {
        world.ShowDialog("DlgNoAccountSignIn", 0, mScreen);
        return false;
    }
    // A negative second privilege means there is none to test. The join entry passes 6 and 3 and
    // needs both; the content entry passes 7 and -1 and needs only 7.
    if (!world.HasPrivilege(privilege) || (secondPrivilege >= 0 && !world.HasPrivilege(secondPrivilege))) {
        world.ShowDialog("DlgInsufficientOnlinePrivileges", 0, mScreen);
        return false;
    }
    return true;
}

void cFEMMMainMenu::GameShowIntro() {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    world.SetCurrentGameMode(GAME_SHOW_MODE);
    // Running movies are stopped before the intro is queued, so that the intro itself isn't
    // stopped. STATE_INTRO is what lets the MovieStopped event tell the end of this movie from the
    // end of another.
    world.StopAllMovies();
    world.PlayAudio("PlayMinigameIntroMovie");
    world.QueueMovie(GAME_SHOW_INTRO, true);
    Show(mScreen, "w_blank", true);
    mState = STATE_INTRO;
}

bool cFEMMMainMenu::HandleEvent(const tFEEventRecord& event, uint32_t flags) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    const uint32_t answer = static_cast<uint32_t>(event.mValue);
    if (Is(event, "DebugEnter")) {
        DebugEnter(ControllerOf(event, flags));
        return true;
    }
    if (Is(event, "PlatformOnline")) {
        world.OpenPlatformOnline();
        return true;
    }
    if (Is(event, "GameSelect")) {
        world.SetControllerState(FRONT_END_CONTROLLER_STATE);
        // The entry mode tells the slot screen why it was opened: 0 from this menu entry, 2 for an
        // accepted invitation, and 1 from the join menu.
        Navigate(mScreen, "GameSelect", 0);
        return true;
    }
    if (Is(event, "OnlineGame")) {
        GameShowIntro();
        return true;
    }
    if (Is(event, "JoinGame")) {
        if (MayGoOnline(6, 3)) {
            dbLog("\nfemmmainmenu ACT_JOIN_GAME: is_signed_in %s\n", world.IsSignedIn() ? "true" : "false");
            world.SetControllerState(FRONT_END_CONTROLLER_STATE);
            Navigate(mScreen, "JoinGame", 0);
        }
        return true;
    }
    if (Is(event, "OnLeaderBoard")) {
        if (MayGoOnline(6, -1)) Navigate(mScreen, "OnLeaderBoard", 1);
        return true;
    }
    if (Is(event, "DLC")) {
        if (MayGoOnline(7, -1)) world.OpenContentMarketplace();
        return true;
    }
    if (Is(event, "PCQuit")) {
        world.ShowDialog("DlgQuit", 0, mScreen);
        return true;
    }
    if (Is(event, "DlgQuit")) {
        if (answer == HashName("Yes")) world.PostQuit();
        return true;
    }
    if (Is(event, "DlgNoProfileSignIn")) {
        if (answer == HashName("OK")) {
            world.OpenSignIn();
            mState = STATE_SIGN_IN;
        }
        return true;
    }
    if (Is(event, "DlgNoAccountSignIn")) return true;
    if (Is(event, "MovieStopped")) {
        // In another state the stopped movie isn't the intro, and the event is passed on.
        if (mState != STATE_INTRO) return false;
        // The level and the navigation target are stored before the screen set is switched, so
        // both are in place when the change to the game show begins.
        world.SetStartLevel(LEVEL_ARENA_MINIGAMES);
        world.SetNavigationTarget("OnStartScreen");
        world.SwitchScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME_SHOW);
        return true;
    }
    if (Is(event, "StopMovie")) {
        world.StopAllMovies();
        if (mState == STATE_INTRO) mState = STATE_MENU;
        return true;
    }
    if (Is(event, "GameInvites")) {
        // An accepted invitation goes to the slot screen so that the player can choose a
        // character. Any other invitation state is left to ClientJoinCheck, which also resets it.
        if (world.GetInviteState() == INVITE_ACCEPTED) {
            world.SetControllerState(FRONT_END_CONTROLLER_STATE);
            Navigate(mScreen, "GameSelect", 2);
        } else {
            ClientJoinCheck();
        }
        return true;
    }
    if (Is(event, "DlgInsufficientOnlineChatPrivileges")) {
        ClientJoinCheck();
        return true;
    }
    if (Is(event, "DlgOnClientJoin")) {
        // The player gave up waiting. The dialogs close, the synchroniser is told to leave the
        // online session, and the state change stops the join clock in Update.
        CloseJoinDialogs(mScreen);
        world.BroadcastQuitOnline();
        mState = STATE_MENU;
        return true;
    }
    if (Is(event, "DlgOnMatchmakingError") || Is(event, "DlgOnMatchmakingDeclined")) {
        world.CloseDialog(Is(event, "DlgOnMatchmakingError") ? "DlgOnMatchmakingError" : "DlgOnMatchmakingDeclined",
                          mScreen);
        mState = STATE_MENU;
        return true;
    }
    if (Is(event, "DlgPrologueDetected")) {
        // The transfer that merges into used slots, or the one that fills empty ones.
        if (answer == HashName("Yes")) world.StartSaveLoad(world.IsAnySaveSlotUsed() ? 11 : 10, false);
        return true;
    }
    if (Is(event, "PrologueLoaded")) {
        Navigate(mScreen, "PrologueGameSelect", 0);
        return true;
    }
    if (Is(event, "DlgTransferFailed") || Is(event, "DlgTransferDeviceChanged") || Is(event, "DlgSaveLoadSaveDone")) {
        world.EndSaveLoad();
        return true;
    }
    return false;
}

bool cFEMMMainMenu::OnOnlineNotification(int32_t, const void* data) {
    // The kind given as an argument is ignored because the record carries its own. A notification
    // without a record is answered with false.
    return data != nullptr && AcceptsSyncQuery(*static_cast<const tOnlineNotification*>(data));
}

// The first word carries the status, result, action or change.
bool cFEMMMainMenu::AcceptsSyncQuery(const tOnlineNotification& note) {
    cFEMainMenuWorld& world = cFEMainMenuWorld::Get();
    // The return value is the answer to the synchroniser, not a sign that the notification was
    // used: several cases act on it and still return false.
    const int32_t first = note.mWords[0];
    switch (note.mKind) {
        case NOTE_LOGIN_STATUS_CHANGE:
            if (first != 2) return false;
            mState = STATE_MENU;
            return world.HasActiveUserList();
        case NOTE_JOIN_RESULT:
            if (first == 1) MatchmakingError();
            return false;
        case NOTE_MATCHMAKING_CLIENT:
            if (first == 2) {
                CloseJoinDialogs(mScreen);
                world.ShowDialog("DlgGenericOk", TEXT_MATCHMAKING_ERROR, mScreen);
            }
            return false;
        case NOTE_SESSION_ACTION: return first == 6;
        case NOTE_SESSION_CHANGE:
            // This change ends a join only after the session was entered. In another state it is
            // ignored, so it doesn't raise a matchmaking error over the plain menu.
            if (first != 4 || mState != STATE_JOINED) return false;
            MatchmakingError();
            return true;
        case NOTE_GAME_DATA_ARRIVING:
            // The search is over once data arrives, so its dialog gives way to the one for the
            // data exchange.
            world.CloseDialog("DlgSearchingForGame", mScreen);
            world.ShowExchangingData();
            return false;
        case NOTE_HOST_DECLINE_JOIN:
            // The dialogs are closed in every state, but the refusal is shown only if a join had
            // got as far as joined or failed. A late refusal after the player cancelled stays
            // silent.
            CloseJoinDialogs(mScreen);
            if (mState == STATE_JOINED || mState == STATE_FAILED)
                world.ShowDialog("DlgOnMatchmakingDeclined", 0, mScreen);
            return false;
        default: return false;
    }
}

// ---- Join menu ----

bool cFEMMJoinGame::Init() {
    // The demo edition has no online join: the entry is hidden here, the focus goes to Friends
    // instead, and HandleEvent ignores the entry's event. The three places must stay in step.
    if (DemoEdition()) Show(mScreen, "OnlineJoin", false);
    Show(mScreen, "background", true);
    return true;
}

bool cFEMMJoinGame::SetInitialFocus() {
    cFEWidget* widget = Find(mScreen, DemoEdition() ? "Friends" : "OnlineJoin");
    // No separate test of mScreen is needed, since Find returns null without a screen.
    return widget != nullptr && mScreen->FocusWidget(widget);
}

bool cFEMMJoinGame::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (Is(event, "OnlineJoin")) {
        if (!DemoEdition()) {
            cFEMainMenuWorld::Get().SetControllerState(FRONT_END_CONTROLLER_STATE);
            Navigate(mScreen, "GameSelect", 1);
        }
        return true;
    }
    if (Is(event, "Friends")) {
        // The request is passed to the synchroniser as an action of its own, with slot 0. The
        // event counts as handled even when there is no synchroniser.
        if (cFESynchronizer* sync = cFESynchronizer::Get())
            sync->HandleEvent({tFEEventRecord::KIND_ACTION, HashName("LaunchFriends"), 0, 0}, 0);
        return true;
    }
    return false;
}

// ---- Title background ----

bool cFEMMTitleBackground::Init() {
    mTitleLogo = Find(mScreen, "w_title_bg_main");
    // One answer decides both marks, so exactly one of the two is made visible where the layout
    // has them.
    const bool registered = cFEMainMenuWorld::Get().IsRatingSystemDetected();
    Show(mScreen, "registered_trademark", registered);
    Show(mScreen, "trademark", !registered);
    Show(mScreen, "gravemarch2_translated", false);
    // The title cinematics choose their second shot by the same mark.
    cFEManager::SetRegisteredTrademarkTitle(registered);
    return true;
}

bool cFEMMTitleBackground::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (Is(event, "ShowLogo")) {
        // A second ShowLogo is ignored until logo_inout_done reports the end of the first, because
        // restarting would make the logo jump. Nothing starts over a playing movie either. The
        // event is reported as not handled in every case, so others see it too.
        if (mTitleLogo != nullptr && !mLogoAnimating && !cFEMainMenuWorld::Get().IsMoviePlaying()) {
            mLogoAnimating = true;
            Restart(mTitleLogo, STATE_EXIT);
        }
    } else if (Is(event, "logo_inout_done")) {
        mLogoAnimating = false;
    }
    return false;
}

// ---- Play ----

void FollowPlayControllerState() {
    // Kept between calls so that the controller state is set only on the change into gameplay.
    // Going from the front end to gameplay sets state 1 once, further calls in gameplay leave it
    // alone, and returning to gameplay later sets it again. A state set by other code during play
    // is therefore not overwritten each frame.
    static int32_t lastFlow = -1;
    const cFlow* flow = cFlow::Instance();
    // Without a flow the index is NUM_FLOWS, used here as a value for no flow, so the next start
    // of gameplay is again seen as a change.
    const int32_t flowIndex = flow != nullptr ? flow->GetFlowIndex() : cFlow::NUM_FLOWS;
    if (flowIndex == cFlow::FLOW_GAMEPLAY && lastFlow != cFlow::FLOW_GAMEPLAY) cController::SetState(1);
    lastFlow = flowIndex;
}
