// The game's screen manager: its resident layouts, the screen sets' first nodes and the base's
// operations that need the game.
#include "source/common/fe/fescreenmanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"
#include "source/common/core/scenecomponents.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/flow.h"
#include "source/common/render/renderview.h"

namespace {

// The dynamic renderer's quads in use (0 without a render object).
int32_t DynamicQuads() {
    // Checked before cSubmitRender is touched, so the count can be asked for in a run without a
    // renderer.
    if (!RenderObjectExists()) return 0;
    const cDynamicRenderer* renderer = cSubmitRender::Instance().GetDynamicRenderer();
    return renderer != nullptr ? renderer->GetCount() : 0;
}

// The string's first "%s" takes the name; the text is data, so it is never used as a format.
void FillNameIn(const char* text, const char* name, char* out, size_t size) {
    // Only the first "%s" is replaced; a later one stays in the output as ordinary characters.
    const char* at = std::strstr(text, "%s");
    if (at == nullptr) {
        SafeStrCopy(out, text, size);
        return;
    }
    // The text is passed in two pieces around the placeholder. For "Waiting for %s!" the first
    // piece is 12 characters long, then comes the name, cut to 16 characters, and at + 2 skips the
    // "%s" to leave "!". snprintf cuts the whole to size and ends it with a terminator.
    std::snprintf(out, size, "%.*s%.16s%s", static_cast<int>(at - text), text, name, at + 2);
}

}  // namespace

// Only loads the resident layouts; InitResidentLayouts activates them later. A layout that fails
// leaves a null entry, which is why the other methods test mResident before they dereference it.
cFEScreenManager::cFEScreenManager(int32_t heap) {
    SetHeap(heap);
    for (int32_t i = 0; i < NUM_RESIDENT; ++i)
        mResident[i] = cFEScreenFactory::CreateScreen(RESIDENT_LAYOUTS[i], heap, cFEScreenFactory::DEFAULT_MODE);
}

// Everything loaded goes first, while the resident screens still exist. The resident screens are
// then destroyed here, since this manager made them and holds them for its whole life.
cFEScreenManager::~cFEScreenManager() {
    UnloadEverything();
    const int32_t before = DynamicQuads();
    for (int32_t i = 0; i < NUM_RESIDENT; ++i) {
        if (mResident[i] == nullptr) continue;
        cFEScreenFactory::DestroyScreen(mResident[i]);
        mResident[i] = nullptr;
    }
    if (mWatchFace != nullptr) {
        // The layer only borrows the watch face, so it is emptied before the screen is destroyed.
        // A layer that has since been given another screen is left alone.
        if (mLayers[WATCH_LAYER].mScreen == mWatchFace) mLayers[WATCH_LAYER] = {};
        cFEScreenFactory::DestroyScreen(mWatchFace);
        mWatchFace = nullptr;
    }
    if (mResidentInitialised) dbLog("[FE] Resident layouts released %d quads\n", before - DynamicQuads());
}

// Runs once: the flag is set before any work, so later calls return at once. The quad count is
// taken before and after to log how many quads the activations added.
void cFEScreenManager::InitResidentLayouts() {
    if (mResidentInitialised) return;
    mResidentInitialised = true;
    const int32_t before = DynamicQuads();
    if (mResident[LOADING] != nullptr) {
        mResident[LOADING]->Activate(nullptr, &mDrawCounter, nullptr);
        // The tip is laid out with the language's font at the display's height.
        cFEWidget* tip = mResident[LOADING]->FindChildByNameAndType(HashName("Tip"), FE_TYPE_TEXT);
        if (tip != nullptr) {
            const auto* text = static_cast<const cFEText*>(tip);
            const cFEPackManager* packs = cFEPackManager::Instance();
            const char* shown = text->GetText();
            // The first word ends at the first space: "Press any key" gives 5. A tip without a
            // space counts as one word of its full length.
            const char* space = std::strchr(shown, ' ');
            const int32_t word =
                space != nullptr ? static_cast<int32_t>(space - shown) : static_cast<int32_t>(std::strlen(shown));
            dbLog("[FE] Loading tip: %d lines at font height %d, first word \"%.*s\"\n",
                  text->GetFont() != -1 ? text->GetLineCount() : 0, packs != nullptr ? packs->GetFontHeight() : 0, word,
                  shown);
        }
    }
    // The two notices share a counter of their own starting at DIALOG_DRAW_ORDER, which keeps
    // their activation from moving mDrawCounter.
    int32_t dialogCounter = DIALOG_DRAW_ORDER;
    for (int32_t dialog : {ON_CALL, REMOTE_READY})
        if (mResident[dialog] != nullptr) mResident[dialog]->Activate(nullptr, &dialogCounter, nullptr);
    // The black layout starts from 0 again, whatever the loading layout left in the counter.
    mDrawCounter = 0;
    if (mResident[BLACK] != nullptr) mResident[BLACK]->Activate(nullptr, &mDrawCounter, nullptr);
    dbLog("[FE] Resident layouts made %d quads\n", DynamicQuads() - before);
}

// ---- Screen sets ----

void cFEScreenManager::LoadScreenSetPaths(int32_t screenSet) {
    // Recorded before the early return below, so a set without a global path file still becomes
    // the shown set, while its flow is left untouched.
    mShownSet = screenSet;
    char path[64] = {};
    GetFlowPathFileName(screenSet, path, sizeof(path));
    const char* global = cFESystem::GetScreenSetGlobalPathFile(screenSet);
    if (global[0] == '\0') return;
    CancelPendingTransition();
    if (!LoadSecondaryFlow(global))
        dbLog("[FE] Screen set %d: its global path file %s did not load\n", screenSet, global);
    // Set before the flow is loaded, because a screen shown during the load reaches OnScreenShown,
    // which uses the flag up.
    mFirstOfSet = true;
    // No screen yet is only worth a log line when no transition is pending; a pending one may
    // still bring the set's first screen.
    if (!LoadFlow(path) && !IsTransitionPending())
        dbLog("[FE] Screen set %d: its path file %s showed no screen\n", screenSet, path);
    GetCustomTestManager().OnFlowChanged();
}

void cFEScreenManager::OnScreenShown(cFEScreen* screen) {
    GetCustomTestManager().OnScreenReached(screen->GetName());
    // The dialogs showing are made again above the new chain.
    if (cFEDialogManager* dialogs = cFEDialogManager::Instance();
        dialogs != nullptr && dialogs->GetTopDialog() != nullptr)
        dialogs->RecreateDialogScreens();
    // From here on the work is for the first screen after LoadScreenSetPaths; clearing the flag
    // makes later screens of the set stop here.
    if (!mFirstOfSet) return;
    mFirstOfSet = false;
    // The first screen of a set is the one a controller is taken on: the pads there now are the ones
    // in use.
    RefreshControllerMask();
    dbLog("[FE] Screen set %d shows %s (layout %s)\n", mShownSet, screen->GetName(), GetCurrentLayout());
}

void cFEScreenManager::ShowLoadingScreen() {
    // A screen request waits for its pack: an open loading screen is shown again; otherwise the
    // resident loading layout stands over the wait as a plain overlay.
    if (mLoadingState == LOADING_SHOWN || mLoadingState == LOADING_LEAVING) {
        // This sets mRestartLoading, which OnLoadingDone later checks to choose between starting
        // the leave again and removing the plain overlay.
        RestartLoadingIfShown();
        return;
    }
    // Added only when no top overlay is up, the same condition under which OnLoadingDone takes it
    // down again.
    if (mResident[LOADING] != nullptr && GetTopOverlayCount() == 0) AddOverlay(mResident[LOADING]);
}

void cFEScreenManager::OnLoadingDone() {
    if (mRestartLoading) {
        FinishRestartedLoading();
        return;
    }
    if (GetTopOverlayCount() == 0) RemoveOverlay(mResident[LOADING]);
}

// Handles a set change in three steps: the legal and loading sets first clear the old screens and
// flows, the switch then moves the loading screen to the state the set needs, and last the set's
// own flow and paths are loaded.
void cFEScreenManager::OnScreenSetChanged() {
    ClearPendingRoot();
    const int32_t set = cFESystem::GetScreenSet();
    dbLog("[FE] Screen set %d (%s)\n", set, cFESystem::GetScreenSetName(set));
    if (set == cFESystem::SCREEN_SET_LEGAL_SCREEN || set == cFESystem::SCREEN_SET_LOADING) {
        CancelPendingTransition();
        UnloadAllScreens();
        // The legal screen's overlay ends itself once its movies are over; that screen comes with the
        // menus, and until then the set that follows it takes the overlay down (when it is still one).
        for (cFEScreen* overlay = GetFirstOverlay(); overlay != nullptr && set == cFESystem::SCREEN_SET_LOADING;
             overlay = static_cast<cFEScreen*>(overlay->mNextSibling))
            if (overlay == mIntroOverlay) {
                // The loop must end right after the deletion, since its step would read
                // mNextSibling from the deleted overlay.
                DeleteOverlay(overlay);
                break;
            }
        mIntroOverlay = nullptr;
        // While a loading screen is in any other state the overlays are kept, because it may be
        // one of them.
        if (mLoadingState == LOADING_NONE) DeleteAllOverlays();
        // The pack is unloaded before ClearFlow, while the node can still be read, and only after
        // waiting for draws that may still use the pack's contents.
        if (tFEFlowNode* node = GetActiveCursor().GetCurrentNode(); node != nullptr && node->mPackLoaded) {
            WaitForDraws();
            cFEFlow::UnloadNodePack(node);
        }
        GetFlow(MAIN_FLOW).ClearFlow();
        GetFlow(SUB_FLOW).ClearFlow();
        mCursorAActive = false;
        mShownSet = set;
    }
    switch (set) {
        case cFESystem::SCREEN_SET_STARTUP:
            SetLoadingState(LOADING_STARTUP);
            ShowScreenChain(STARTUP_LAYOUT, nullptr, nullptr);
            break;
        case cFESystem::SCREEN_SET_LEGAL_SCREEN:
            SetLoadingState(LOADING_STARTUP);
            // The pointer is kept so that the following loading set can find this overlay. It is
            // only compared with the overlays in the list, never followed, so it does no harm if
            // the overlay has ended by then.
            mIntroOverlay = AddPersistentScreen(INTRO_LAYOUT, nullptr);
            if (mIntroOverlay == nullptr) dbLog("[FE] Screen set %d: its overlay %s did not load\n", set, INTRO_LAYOUT);
            break;
        case cFESystem::SCREEN_SET_FRONT_END:
            // The set has been reached, so the loading screen starts to leave; the in-game sets do
            // the same. When it isn't the top overlay, the call changes nothing.
            BeginLoading();
            cController::SetState(FRONT_END_CONTROLLER_STATE);
            break;
        case cFESystem::SCREEN_SET_LOADING: ActivateLoading(feevents::HASH_FLOW_CHANGE, false); break;
        case cFESystem::SCREEN_SET_IN_GAME:
        case cFESystem::SCREEN_SET_GAME_SHOW:
            // The player HUD's state that the in-game set starts over comes with the in-game screens.
            BeginLoading();
            break;
        default: break;
    }
    // Runs for every set, including those the switch has no case for, and before the paths are
    // loaded.
    cFESystem::RunScreenSetFlow(set);
    LoadScreenSetPaths(set);
}

// ---- Loading screen ----

void cFEScreenManager::SetLoadingState(int32_t state) {
    if (state == mLoadingState) return;
    dbLog("[FE] Loading state %d -> %d\n", mLoadingState, state);
    mLoadingState = state;
}

// A missing loading layout or one without an event handler drops the event silently, so callers
// can send without checking.
void cFEScreenManager::SendToLoadingLayout(uint32_t name, int32_t value) {
    cFEScreen* loading = mResident[LOADING];
    cFEEventHandler* handler = loading != nullptr ? loading->GetEventHandler() : nullptr;
    if (handler == nullptr) return;
    tFEEventRecord event;
    event.mNameHash = name;
    event.mValue = value;
    handler->HandleEvent(event, 0);
}

void cFEScreenManager::ResetTipTimer(bool tipsVisible) {
    static constexpr uint32_t HASH_RESET_TIP_TIMER = HashName("ResetTipTimer");
    cFEScreen* loading = mResident[LOADING];
    if (loading == nullptr) return;
    loading->SetFlag(cFEWidget::VISIBLE, tipsVisible);
    SendToLoadingLayout(HASH_RESET_TIP_TIMER, 0);
}

void cFEScreenManager::EnsureWatchFace() {
    // One attempt only: a watch face that failed to load isn't tried again on later calls.
    if (mWatchFaceTried) return;
    mWatchFaceTried = true;
    cFEManager* manager = cFEManager::Instance();
    // The face is created and activated with the manager's viewport switched to the watch's, and
    // the old one is put back at the end. The -1 stands only when there is no manager, and then it
    // is never set.
    const int32_t viewport = manager != nullptr ? manager->GetViewport() : -1;
    if (manager != nullptr) manager->SetViewport(WATCH_FACE_VIEWPORT);
    const int32_t heap = manager != nullptr ? manager->GetHeap() : GetHeap();
    mWatchFace = cFEScreenFactory::CreateScreen(WATCH_FACE_LAYOUT, heap, WATCH_FACE_MODE);
    if (mWatchFace != nullptr) {
        // The root draws its content: the face is a layer of its own.
        mWatchFace->SetFlag(cFEWidget::VISIBLE, true);
        mWatchFace->Activate();
        SetLayerScreen(WATCH_LAYER, mWatchFace, WATCH_FACE_VIEWPORT, DEFAULT_RENDER_SLOT);
    }
    if (manager != nullptr) manager->SetViewport(viewport);
}

void cFEScreenManager::ShowLoadingNow() {
    SendToLoadingLayout(feevents::HASH_SHOW_NOW, 0);
    SetLoadingState(LOADING_SHOWN);
    // The loading screen's view takes the main view's shape.
    if (cGame* game = cGame::Instance())
        if (cRenderView* view = game->GetViewport(LOADING_VIEWPORT))
            view->SetViewportLayout(GetMainViewLayoutName(false));
}

// What happens depends on the current state. From none it sets the layout up and shows or fades
// it; from startup or leaving it is shown at once, whatever fade says; when already shown or
// fading in, only the overlay steps at the end run.
void cFEScreenManager::ActivateLoading(uint32_t value, bool fade) {
    switch (mLoadingState) {
        case LOADING_NONE:
            cAudioManager::Instance().PostEventByName("LoadingActivate");
            dbLog("[FE] LoadingActivate (%s)\n", fade ? "fading in" : "shown at once");
            SendToLoadingLayout(feevents::HASH_SETUP_LOADING_SCREEN, static_cast<int32_t>(value));
            if (fade) {
                SendToLoadingLayout(feevents::HASH_FADE_IN, 0);
                SetLoadingState(LOADING_FADING_IN);
                // Update sees this flag on its next run and completes the fade through
                // OnLoadingAnimationEnded.
                mFadeEndPending = true;
            } else {
                ShowLoadingNow();
            }
            break;
        case LOADING_STARTUP:
        case LOADING_LEAVING:
            if (value == feevents::HASH_LEVEL_CHANGE)
                SendToLoadingLayout(feevents::HASH_SETUP_LOADING_SCREEN,
                                    static_cast<int32_t>(feevents::HASH_HIDE_BLACK));
            ShowLoadingNow();
            break;
        default: break;
    }
    // A plain overlay of a pack wait gives way to the nested one.
    if (GetTopOverlayCount() == 0) RemoveOverlay(mResident[LOADING]);
    // Rumble is stopped and suspended only when the push succeeds, so a repeated call that pushes
    // nothing leaves it as it is.
    if (PushTopOverlay(mResident[LOADING])) {
        StopAllRumble();
        cController::SuspendRumble(true);
    }
    RemoveOverlay(mResident[REMOTE_READY]);
}

// Despite its name this starts the loading screen's departure: it pops the overlay and starts the
// countdown that Update runs down. If the layout can't be popped, it returns false and the state
// stays.
bool cFEScreenManager::BeginLoading() {
    if (!PopTopOverlay(mResident[LOADING])) return false;
    SetLoadingState(LOADING_LEAVING);
    mDeactivateCountdown = DEACTIVATE_FRAMES;
    mFadeEndPending = false;
    // The pop lifted the suspension; the player's vibration option may keep it.
    if (IsRumbleOff()) cController::SuspendRumble(true);
    return true;
}

void cFEScreenManager::OnLoadingAnimationEnded() {
    // Cleared even if the state has moved on since the fade began; only a screen still fading in
    // becomes shown.
    mFadeEndPending = false;
    if (mLoadingState == LOADING_FADING_IN) ShowLoadingNow();
}

void cFEScreenManager::RestartLoadingIfShown() {
    if (mLoadingState != LOADING_SHOWN && mLoadingState != LOADING_LEAVING) return;
    // Marks the loading screen as reopened for a pack wait. ActivateLoading brings a leaving one
    // back to shown, and FinishRestartedLoading sends it away again.
    mRestartLoading = true;
    ActivateLoading(0, false);
}

void cFEScreenManager::FinishRestartedLoading() {
    if (!mRestartLoading) return;
    mRestartLoading = false;
    BeginLoading();
}

void cFEScreenManager::SetLoadingMessage(int32_t priority, const char* text, int32_t value0, int32_t value1) {
    // A message gives way to one of equal or higher priority. With priority 2 held, a call with 1
    // is ignored and another with 2 replaces it, until ClearLoadingMessage sets the priority back
    // to 0.
    if (priority < mLoadingMessagePriority) return;
    // The buffer keeps 255 characters and the terminator.
    if (text != nullptr) SafeStrCopy(mLoadingMessage, text, sizeof(mLoadingMessage));
    mLoadingMessagePriority = priority;
    mLoadingValues[0] = value0;
    mLoadingValues[1] = value1;
}

void cFEScreenManager::ClearLoadingMessage() {
    mLoadingMessagePriority = 0;
    mLoadingMessage[0] = '\0';
}

int32_t cFEScreenManager::GetLoadingValue(int32_t index) const {
    // Two values exist; any other index gives 0 instead of reading outside the array.
    return index == 0 || index == 1 ? mLoadingValues[index] : 0;
}

// ---- Notices ----

void cFEScreenManager::ShowRemoteReady() {
    cFEScreen* notice = mResident[REMOTE_READY];
    if (notice == nullptr) return;
    // The other player's name comes with the online sessions; until then no slot has a peer.
    const char* peer = "NO-PEER";
    const cFEStringTable* strings = cFEStringTable::GetActive();
    const char* format = strings != nullptr ? strings->Find(REMOTE_READY_STRING) : nullptr;
    // Without a string table or the entry in it, the format is just "%s", so the notice shows the
    // bare name.
    FillNameIn(format != nullptr ? format : "%s", peer, mRemoteReadyText, sizeof(mRemoteReadyText));
    if (cFEWidget* text = notice->FindChildByNameAndType(HashName("texty"), FE_TYPE_TEXT))
        static_cast<cFEText*>(text)->SetText(mRemoteReadyText);
    AddOverlay(notice);
    notice->SetFlag(cFEWidget::VISIBLE, true);
}

void cFEScreenManager::HideRemoteReady() { RemoveOverlay(mResident[REMOTE_READY]); }

bool cFEScreenManager::IsRemoteReadyShown() const {
    for (const cFEScreen* overlay = GetFirstOverlay(); overlay != nullptr;
         overlay = static_cast<const cFEScreen*>(overlay->mNextSibling))
        if (overlay == mResident[REMOTE_READY]) return true;
    return false;
}

// ---- Input ----

bool cFEScreenManager::HandleGlobalInput(int32_t inputCode, int32_t) {
    // The key counts only during gameplay: an active profile from 0 to 15, the gameplay flow, the
    // gameplay controller state and no manual camera. In every other case false is returned, so
    // the input isn't claimed here.
    if (inputCode != FRIENDS_KEY) return false;
    const cFlow* flow = cFlow::Instance();
    const int32_t profileController = cFEGameData::GetActiveController();
    if (profileController < 0 || profileController > 15) return false;
    if (flow == nullptr || flow->GetFlowIndex() != cFlow::FLOW_GAMEPLAY) return false;
    if (cController::GetState() != GAMEPLAY_CONTROLLER_STATE || gConfig.enable_manual_cam) return false;
    // Holds for one frame. Update counts the frames in a row that set it, and clears it each time.
    mFriendsKeyThisFrame = true;
    return true;
}

bool cFEScreenManager::HandleInput(int32_t inputCode, int32_t controller) {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // Normal handling goes on unless a skippable movie is playing. During one, every input is
    // swallowed, but only back, select and start send the video event.
    if (movies == nullptr || !movies->IsPlaying() || !movies->IsSkippable())
        return cFEScreenManagerBase::HandleInput(inputCode, controller);
    if (inputCode == INPUT_BACK || inputCode == INPUT_SELECT || inputCode == INPUT_START) {
        const cGame* game = cGame::Instance();
        cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
            cVideoActionBroadcastEvent video;
            video.SetKind1();
            broadcasts->Broadcast(video, __FILE__, __LINE__);
        }
        dbLog("[FE] Input %d interrupts the front-end movie\n", inputCode);
    }
    return true;
}

bool cFEScreenManager::OfferNamedEvent(uint32_t name, int32_t parameter) {
    for (cFEScreen* screen = GetFirstScreen(); screen != nullptr;
         screen = static_cast<cFEScreen*>(screen->mNextSibling)) {
        cFECustomScreen* custom = screen->GetCustomScreen();
        // The first custom screen to return non-zero takes the event and the screens after it
        // aren't asked. Screens without a custom screen are passed over.
        if (custom != nullptr && custom->HandleNamedEvent(0, name, parameter) != 0) return true;
    }
    return false;
}

// ---- Frame ----

void cFEScreenManager::SetBlackUnderlay(bool visible, bool lock) {
    // Once shown with lock, the underlay ignores calls without it, so only a call with lock can
    // hide it. Hiding always releases the lock.
    if (mBlackUnderlayLocked && !lock) return;
    if (visible == mBlackUnderlayVisible) return;
    mBlackUnderlayVisible = visible;
    mBlackUnderlayLocked = visible && lock;
    dbLog("[FE] Black underlay visible: %d\n", visible ? 1 : 0);
}

void cFEScreenManager::Update(float timeStep, bool runEvents) {
    // The state is tested first, so the countdown moves only while leaving. The old value is
    // compared: starting from 3, the updates see 3, 2 and 1, and the third one ends the loading
    // state.
    if (mLoadingState == LOADING_LEAVING && mDeactivateCountdown-- == 1) {
        cAudioManager::Instance().PostEventByName("LoadingDeactivate");
        dbLog("[FE] LoadingDeactivate\n");
        SetLoadingState(LOADING_NONE);
    }
    if (mLoadingState == LOADING_FADING_IN && mFadeEndPending) OnLoadingAnimationEnded();
    if (mBlackUnderlayVisible && mResident[BLACK] != nullptr) mResident[BLACK]->Update(timeStep);
    if (mFriendsKeyThisFrame) {
        // The event goes out on the frame after FRIENDS_KEY_FRAMES frames in a row. The count then
        // starts over, so a key kept down sends it again after the same wait.
        if (++mFriendsKeyFrames > FRIENDS_KEY_FRAMES) {
            mFriendsKeyFrames = 0;
            tFEEventRecord launch;
            launch.mKind = FRIENDS_EVENT_KIND;
            launch.mNameHash = feevents::HASH_LAUNCH_FRIENDS;
            cFESynchronizer::PostEvent(launch);
        }
    } else {
        // One frame without the key loses the whole count, so short presses never add up.
        mFriendsKeyFrames = 0;
    }
    mFriendsKeyThisFrame = false;
    cFEScreenManagerBase::Update(timeStep, runEvents);
}

MATRIX44 cFEScreenManager::GetLayerProjection() {
    MATRIX44 projection;
    for (float& element : projection.m) element = 0.0f;
    // One over the tangent of an eighth of pi is about 2.4142, a vertical view angle of 45
    // degrees. Times 0.5625, which is 9/16, the horizontal scale is about 1.3580, fitting a 16:9
    // picture.
    const float vertical = 1.0f / std::tan(3.14159265358979f / 8.0f);
    projection.m[0] = 0.5625f * vertical;
    projection.m[5] = vertical;
    projection.m[10] = 1.0000334f;
    projection.m[11] = -0.10000333f;
    projection.m[14] = 1.0f;
    return projection;
}

// Later draws cover earlier ones, so the order is the stacking: black underlay, layers, the base's
// screens, then dialogs.
void cFEScreenManager::Render(const MATRIX44& matrix) {
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (mBlackUnderlayVisible && mResident[BLACK] != nullptr) mResident[BLACK]->Render(matrix, WHITE);
    const bool watch = GetCurrentScreenId() == WATCH_SCREEN;
    for (int32_t i = 0; i < NUM_LAYERS; ++i) {
        const tFERenderLayer& layer = mLayers[i];
        // The watch layer keeps its screen all the time but is drawn only while the watch screen
        // is current.
        if (layer.mScreen == nullptr || (i == WATCH_LAYER && !watch)) continue;
        // Remembers the screen last logged for each layer, so the log gets a line when a layer's
        // screen changes and not on every frame.
        const bool logged = mLoggedLayerScreens[i] == layer.mScreen;
        mLoggedLayerScreens[i] = layer.mScreen;
        if (!RenderObjectExists()) {
            if (!logged) {
                dbLog("[FE] Render layer %d: %s into viewport %d, no renderer\n", i, layer.mScreen->GetName(),
                      layer.mViewport);
            }
            // The screen is still walked without a renderer; only the target and matrix changes
            // below are left out.
            layer.mScreen->Render(MATRIX44(), WHITE);
            continue;
        }
        // The layer's screen is drawn into its own target and viewport, which are put back after.
        cSubmitRender& render = cSubmitRender::Instance();
        // The result is kept because the push may fail, and then there is nothing to pop at the
        // end.
        const bool pushed = render.PushRenderState();
        const int32_t target = render.GetCurrentRenderTargetNumber();
        const int32_t viewport = render.GetCurrentViewportNumber();
        render.SetCurrentRenderTarget(layer.mViewport, layer.mRenderSlot);
        *render.GetProjectionMatrix() = GetLayerProjection();
        *render.GetViewMatrix() = MATRIX44();
        if (!logged) {
            const MATRIX44& drawn = *render.GetProjectionMatrix();
            dbLog("[FE] Render layer %d: %s into viewport %d, projection %.4f %.4f %.7f %.8f\n", i,
                  layer.mScreen->GetName(), layer.mViewport, drawn.m[0], drawn.m[5], drawn.m[10], drawn.m[11]);
        }
        layer.mScreen->Render(MATRIX44(), WHITE);
        // Put back before the pop, so the base's screens and the dialogs are drawn where the
        // caller had set things up.
        render.SetCurrentRenderTarget(target, viewport);
        if (pushed) render.PopRenderState();
    }
    cFEScreenManagerBase::Render(matrix);
    // The dialogs go over every screen.
    if (cFEDialogManager* dialogs = cFEDialogManager::Instance()) dialogs->RenderDialogs(matrix);
}
bool cFEScreenManager::AcceptsControllerInput(int32_t controller) { return controller >= 0 && controller < 16; }

void cFEScreenManager::SuspendViewports(const char* name) {
    // Without a game there are no viewports to stop, so the call does nothing; ResumeViewports
    // matches it.
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

void cFEScreenManager::ResumeViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->ResumeAllViewports(name);
}

void cFEScreenManager::HideOnlineNotices() {
    // The resident notices stay with the manager that made them.
    RemoveOverlay(mResident[ON_CALL]);
    RemoveOverlay(mResident[REMOTE_READY]);
    // The loading layout is resident too: the overlays' deletion must not take it.
    RemoveOverlay(mResident[LOADING]);
}

void cFEScreenManager::ResumeRumble() { cController::SuspendRumble(false); }

// Uses the manager's own heap and the factory's counted path, so such a screen has to go back
// through DestroyScreen below to keep the live count right.
cFEScreen* cFEScreenManager::CreateScreen(const char* layout) {
    return cFEScreenFactory::CreateScreen(layout, GetHeap(), cFEScreenFactory::DEFAULT_MODE);
}

void cFEScreenManager::DestroyScreen(cFEScreen* screen) { cFEScreenFactory::DestroyScreen(screen); }
