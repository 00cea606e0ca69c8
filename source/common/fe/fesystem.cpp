// The front-end system: its heaps, its start-up in order, its frame and its language.
#include "source/common/fe/fesystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/frontendlib/common/feeventmanager.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "platform/shell/shell.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesoundplayer.h"
#include "source/common/fe/festyledtext.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/storage/savedevice.h"

namespace {

// The back buffer's target, whose viewport 0 takes the overlays the front end is one of.
constexpr int32_t OVERLAY_RENDER_TARGET = 84;
constexpr int32_t OVERLAY_VIEWPORT = 0;

// One heap of the front end. mBlock stays null until its memory is carved, and mHeap is -1 until
// that memory is registered. Code here tests mHeap >= 0 before it allocates from the heap.
struct tFrontEndHeap {
    const char* mName;
    uint32_t mSize;
    eMemAnalysisPool mPool;
    void* mBlock;
    int32_t mHeap;
};

// The order is fixed: CreateFESystem and GetFrontEndHeap address these entries by index, 0 for
// structures, 1 for assets and 2 for the mini-game assets.
tFrontEndHeap gFrontEndHeaps[3] = {
    {"FE Structures Heap", FE_STRUCTURES_HEAP_SIZE, MAP_FE, nullptr, -1},
    {"FE Assets Heap", FE_ASSETS_HEAP_SIZE, MAP_FE_TEXTURE, nullptr, -1},
    {"FE MG Assets Heap", FE_MG_ASSETS_HEAP_SIZE, MAP_FE_TEXTURE, nullptr, -1},
};

// Set only once the constructor has returned, so a hook that fires during construction finds null
// and does nothing. It is still set while the destructor runs, so hooks can reach the object until
// they are detached.
cFESystem* gFESystem = nullptr;
cGameOptions* gGameOptions = nullptr;

constexpr int32_t RECORD_POOL_COUNT = 30;
constexpr int32_t RECORD_BYTES = 60;
constexpr int32_t COMMAND_QUEUE_CAPACITY = 30;
constexpr const char* REGISTRY_KEY = "SOFTWARE\\Halvik\\Gravemarch 2";
// The position in this list is the language number that GetFELanguage returns, and it must agree
// with GetLanguageFromLanguageId: "fr" is 1 and "ja" is 6 in both.
constexpr const char* LANGUAGE_CODES[] = {"en", "fr", "it", "es", "id", "lg", "ja", "ko"};
// The position of a name is the region index that GetRegionIndex returns, so reordering the list
// changes the meaning of each moved index.
constexpr const char* REGION_NAMES[] = {
    "Japan",          "North_America", "South_America", "Canada",           "UK",        "Europe",
    "Eastern_Europe", "Australia",     "New_Zealand",   "Russia",           "Hong_Kong", "Taiwan",
    "Southeast_Asia", "Korea",         "China",         "Rest_of_the_World"};
// The region the start-up settings leave when none is named.
constexpr int32_t DEFAULT_REGION = 1;

// Only the hash of the name travels with the event. The event waits in the manager's queue until
// UpdateScreens offers it to the screens.
void SendFrontEndEvent(const char* name) {
    cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, HashName(name, 0), 0, 0});
    dbLog("[FE] Front-end event %s\n", name);
}

// The queue reports a movie waiting or starting: the front end counts a movie as active from then on.
void OnMovieQueueState(int32_t queued) {
    // A count of zero is ignored here and does not end the active state. That is left to
    // UpdateMovie, which also announces the end, and to StopFrontEndMovies.
    if (queued != 0 && gFESystem != nullptr) gFESystem->NoteMovieQueued();
}

// Without a screen manager there is no loading screen to wait for, so a movie may start.
bool MayStartMovie() {
    cFEScreenManager* manager = cFEScreenManager::Get();
    return manager == nullptr || !manager->IsLoadingBlocking();
}

// What the screens use of the game: its sound player (the loading screen and the screen factory are
// the front end's own).
void PlayScreenSound(const char* cue) {
    if (gFESystem != nullptr) gFESystem->PlaySound(cue, 0);
}

// What the event manager reads of the controllers, and the sound player around its dispatches.
bool FrontEndPressed(int32_t action, int32_t slot) { return cController::GetDigital(action, slot); }
bool PcIconsShown() { return cController::IsKeyboardMouseMode(); }
bool SwapButtons() { return gFESystem != nullptr && gFESystem->GetSwapButtons(); }
void BeginFrontEndInput(int32_t action) {
    if (gFESystem != nullptr) gFESystem->BeginInput(action);
}
void EndFrontEndInput() {
    if (gFESystem != nullptr) gFESystem->EndInput();
}

// The front-end manager's update of the screens.
void UpdateFrontEndScreens(float timeStep, bool runEvents) {
    if (gFESystem != nullptr) gFESystem->UpdateScreens(timeStep, runEvents);
}

// After the render device's reset the fonts are made again.
constexpr int32_t FONTS_RESET_PRIORITY = 3;
void OnRenderDeviceReset(void*) { ReloadFEFonts(); }

// A whole decimal number read in 64 bits, refused when it has anything else or does not fit the 32-bit
// word the language is read into: no value wraps into a language id.
bool ParseDecimal(const char* text, int64_t* value) {
    // "1036" gives 1036. "12x" is refused because parsing stops at the x, and "4294967296" because
    // it is one past the largest 32-bit value. On refusal *value is left untouched.
    if (text == nullptr || text[0] == '\0') return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would make a good number look too large.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno == ERANGE || end == text || *end != '\0' || parsed < 0 || parsed > 0xffffffffLL) return false;
    *value = parsed;
    return true;
}

}  // namespace

cFESystem* cFESystem::Instance() { return gFESystem; }

// Builds the parts in order of need: the manager and the packs first, then the hooks the screens
// call through, then the objects in the structures heap. The screens are not yet joined to the
// manager here; AttachToManager does that as a separate step once the object exists.
cFESystem::cFESystem(void* structuresBlock, void* assetsBlock, const tSettings& settings)
    : mStructuresBlock(structuresBlock), mSwapButtons(settings.mSwapButtons != 0), mHeap(settings.mStructuresHeap) {
    (void)assetsBlock;  // the assets heap's block stays with its heap record
    tFEStartupWords words;
    words.mDrawParameter = settings.mDrawParameter;
    words.mHeap = settings.mStructuresHeap;
    words.mAssetsHeap = settings.mAssetsHeap;
    words.mMiniGameAssetsHeap = settings.mMiniGameAssetsHeap;
    words.mFlags = settings.mSwapButtons;
    cFEManager* manager = cFEManager::Create(words);
    const tFEHeaps heaps{settings.mStructuresHeap, settings.mAssetsHeap, settings.mMiniGameAssetsHeap};
    // The start-up's argument; the language comes with the tables below.
    cFEPackManager* packs = cFEPackManager::Create(1, heaps);
    if (packs != nullptr) {
        // Pack type 0 is "fecmn", or "fecmnp" when the prolog experience is enabled. Type 3 below
        // follows the same switch, so the archive path is data/frontend/loading.big or
        // data/frontend/loadingp.big.
        packs->LoadPack(GetFEPackName(0), 134, 0, MEM_PERM, 0, false);
        char path[64];
        std::snprintf(path, sizeof(path), "data/frontend/%s.big", GetFEPackName(3));
        packs->OpenCommonArchive(path);
        // The language is worked out at this moment from the configuration, the registry or the
        // system. A later change to those settings does not rebuild these tables through this
        // constructor.
        packs->CreateStringTables(GetFELanguage());
    }
    const int32_t heap = mHeap;
    // The screens and the event manager reach the game only through these function pointers. They
    // are installed before the screen manager and the factory are made, so that no screen exists
    // without them.
    tFEScreenHooks hooks;
    hooks.mPlaySound = PlayScreenSound;
    hooks.mIsLoadingBlocking = cFESystem::IsLoadingBlocking;
    hooks.mCreateScreen = cFEScreenFactory::CreateOwnedScreen;
    cFEScreen::SetHooks(hooks);
    tFEInputHooks input;
    input.mDeviceKind = cController::GetDeviceKind;
    input.mRedirect = cController::GetRedirect;
    input.mConnectionState = cController::GetConnectionState;
    input.mIsDeviceActive = cController::IsDeviceActive;
    input.mPressed = FrontEndPressed;
    input.mPcIcons = PcIconsShown;
    input.mBeginInput = BeginFrontEndInput;
    input.mEndInput = EndFrontEndInput;
    input.mSwapButtons = SwapButtons;
    cFEEventManager::SetHooks(input);
    // This and the objects below live in the structures heap, so they must be deleted before
    // DestroyFrontEnd unregisters and frees that heap.
    mScreenManager = new (MAP_FE, heap, MEM_PERM) cFEScreenManager(heap);
    mScreenFactory = new (MAP_FE, heap, MEM_PERM) cFEScreenFactory;
    mSoundPlayer = new (MAP_FE, heap, MEM_PERM) cFESoundPlayer(cFESoundPlayer::OUTSIDE_INPUT);
    // Raw storage for 30 records of 60 bytes, 1800 bytes in all, made only when gFinal is false.
    // The destructor releases it as a byte array because a void pointer cannot be deleted.
    if (!gFinal) mRecordPool = operator new[](RECORD_POOL_COUNT* RECORD_BYTES, MAP_FE, heap, MEM_PERM);
    mSynchroniser = new (MAP_FE, heap, MEM_PERM) cFESynchronizer;
    mSaveLoadWrapper = new (MAP_FE, heap, MEM_PERM) cFESaveLoadWrapper;
    // The save device's buffers come out of the structures heap from here on, which ties their
    // lifetime to this object. The destructor has to free them before the heap goes.
    cSaveDevice::SetBufferHeap(heap);
    cFESaveLoadWrapper::SetInstance(mSaveLoadWrapper);
    mCommandQueue = new (MAP_FE, heap, MEM_PERM) cFEDelayedCommandQueue(COMMAND_QUEUE_CAPACITY);
    // The credits' styled text is read once, so a damaged file is told at start-up and not on the screen.
    cFEStyledText::LoadCredits(heap);
    if (manager != nullptr) {
        manager->SetCommandQueue(mCommandQueue);
        // The layouts' movie boxes open their movies on the front end's two heaps.
        manager->SetMoviePair(settings.mAssetsHeap, settings.mStructuresHeap);
    }
    cFEMovieHooks::sQueueState = OnMovieQueueState;
    cFEMovieHooks::sMayStart = MayStartMovie;
    // The callback can be registered only on an existing render object. Without one, no font
    // reload is tied to a device reset.
    if (RenderObjectExists())
        cSubmitRender::Instance().RegisterDeviceCallback(OnRenderDeviceReset, FONTS_RESET_PRIORITY, nullptr);
    mEnabled = true;
}

// Takes the front end apart from the outside in: first the callbacks that could enter it, then the
// dialogs, then the screens and what they use, and last the packs and the manager that everything
// else was built on.
cFESystem::~cFESystem() {
    cFEMovieHooks::sQueueState = nullptr;
    cFEMovieHooks::sMayStart = nullptr;
    cSubmitRender::Instance().UnregisterDeviceCallback(OnRenderDeviceReset, nullptr);
    // The manager outlives the command queue and the screens, so its pointer and its hooks into
    // them are cleared before either is deleted.
    if (cFEManager* manager = cFEManager::Instance()) manager->SetCommandQueue(nullptr);
    if (cFEManager* manager = cFEManager::Instance()) manager->SetScreenHooks({});
    // The dialogs go while the screens that asked for them are still there to hear it.
    if (cFEManager* manager = cFEManager::Instance()) {
        manager->GetDialogManager().DestroyAllDialogs(0);
        manager->GetDialogManager().AttachScreenManager(nullptr);
    }
    // Draws already submitted may still refer to the screens' quads and texts, so they have to
    // finish before the screens are deleted.
    cDrawRender::WaitForAllDrawsFinished();
    delete mScreenManager;
    delete mScreenFactory;
    // The hooks are cleared only after the screens are gone, so a screen can still use them while
    // it is being unloaded. The sound player is deleted later still, because the play-sound hook
    // leads to it.
    cFEScreen::SetHooks(tFEScreenHooks());
    cFEEventManager::SetHooks(tFEInputHooks());
    delete mSoundPlayer;
    delete[] static_cast<uint8_t*>(mRecordPool);
    delete mSaveLoadWrapper;
    // The save device's buffers lived in the structures heap.
    cSaveDevice::FreeBuffers();
    // Resetting the heap number comes after FreeBuffers has returned the buffers. Left as it was,
    // it would name a heap that DestroyFrontEnd is about to unregister.
    cSaveDevice::SetBufferHeap(0);
    delete mSynchroniser;
    delete mCommandQueue;
    cFEStyledText::FreeCredits();
    // The packs go before the manager, the reverse of the order in which the constructor created
    // them.
    cFEPackManager::DestroyGlobal();
    cFEManager::Destroy();
}

// Second step of start-up, after the constructor. Until the update hook is set here, the manager
// has no route to UpdateScreens, so queued events would not reach the screens.
void cFESystem::AttachToManager() {
    if (cFEManager* manager = cFEManager::Instance()) {
        manager->Attach(mScreenManager, mScreenFactory, mSoundPlayer, mRecordPool);
        cFEManager::tScreenHooks screens;
        screens.mUpdate = UpdateFrontEndScreens;
        manager->SetScreenHooks(screens);
        // The layouts are authored for 16:9; the aspect modes and lock boxes follow the back buffer's.
        if (RenderObjectExists()) {
            const graphics::tPresentParameters& present = cSubmitRender::Instance().GetPresentParameters();
            // A back buffer with no height has no meaningful aspect ratio, so in that case the
            // manager keeps the aspect it already has.
            if (present.mBackBufferHeight > 0) manager->SetDisplayAspect(cSubmitRender::Instance().GetAspectRatio());
        }
    }
    // The front end is set up: the resident layouts attach and make their quads.
    if (mScreenManager != nullptr) mScreenManager->InitResidentLayouts();
    if (mSynchroniser != nullptr) mSynchroniser->Attach();
}

// Undoes only the synchroniser's Attach from AttachToManager. The screens, the packs and the
// manager stay as they are.
void cFESystem::DetachOnline() {
    if (mSynchroniser != nullptr) mSynchroniser->Detach();
}

int32_t cFESystem::GetHeap() const { return mHeap; }

void cFESystem::NoteMovieQueued() { mMovieActive = true; }

// Returns false both when there is no sound player and when the player itself reports failure, so
// a caller cannot tell the two apart.
bool cFESystem::PlaySound(const char* cue, uint32_t flags) {
    return mSoundPlayer != nullptr && mSoundPlayer->PlaySound(cue, flags);
}

// BeginInput and EndInput bracket one dispatch of the event manager. Between them the sound
// player's mode is the action being handled, in place of the OUTSIDE_INPUT it was constructed
// with.
void cFESystem::BeginInput(int32_t action) {
    if (mSoundPlayer != nullptr) mSoundPlayer->SetMode(action);
}

void cFESystem::EndInput() {
    if (mSoundPlayer != nullptr) mSoundPlayer->Reset();
}

// Updates the screens first and then hands out the queued events, so an event sent during the
// update can be delivered in the same frame. The count is read again on each turn of the loop,
// which lets an event queued by a handler be reached before the queue is cleared.
void cFESystem::UpdateScreens(float timeStep, bool runEvents) {
    // Returning here leaves the queue uncleared: events wait while there is no screen manager to
    // offer them to.
    if (mScreenManager == nullptr) return;
    mScreenManager->Update(timeStep, runEvents);
    // The events the game queued reach the screens; the game's front-end controller takes the rest once
    // it exists.
    for (int32_t i = 0; i < cFEManager::GetEventCount(); ++i) {
        const cFEManager::tEvent& event = cFEManager::GetEvent(i);
        // A named event on the dialog channel that names a dialog key raises that dialog.
        if (mDialogEventHook != nullptr && mDialogEventHook(event.mKind, event.mHash, event.mArg)) continue;
        // The dialog hook has first refusal. An event it takes is skipped with continue and is
        // never offered to the screens.
        const tFEEventRecord record{event.mKind, event.mHash, event.mArg, event.mReserved};
        if (!mScreenManager->SendEvent(record, 0))
            dbLog("[FE] Event %d %08x (%d) was taken by no screen: dropped\n", event.mKind, event.mHash, event.mArg);
    }
    // Clears taken and untaken events alike, so each event is offered during one pass only.
    cFEManager::ClearEvents();
}

// The game is held by a dialog that holds input or by an active movie. A movie counts from the
// moment it is queued, so the game does not run on for a few frames before the picture appears.
bool cFESystem::IsGameHeld() {
    const cFEManager* manager = cFEManager::Instance();
    if (manager != nullptr && manager->GetDialogManager().IsInputHeld()) return true;
    return gFESystem != nullptr && gFESystem->mMovieActive;
}

// True only when nothing is in motion: no loading state, an active screen, no transition or
// exiting screen, no save or load, no closing dialog, and no screen with a pending request, a
// modal animation or other work. A missing front end counts as not settled.
bool cFESystem::IsSettled() {
    if (gFESystem == nullptr || gFESystem->mScreenManager == nullptr) return false;
    const cFEScreenManager& manager = *gFESystem->mScreenManager;
    if (manager.mLoadingState != 0 || manager.GetActiveScreen() == nullptr) return false;
    if (manager.IsTransitionPending() || manager.GetExitingScreen() != nullptr) return false;
    if (gFESystem->mSaveLoadWrapper != nullptr && gFESystem->mSaveLoadWrapper->IsActive()) return false;
    if (const cFEManager* fe = cFEManager::Instance();
        fe != nullptr && fe->GetDialogManager().GetClosingDialog() != nullptr)
        return false;
    // All the screens in the sibling list are checked, not just the active one, because a screen
    // underneath can still be busy.
    for (cFEScreen* screen = manager.GetFirstScreen(); screen != nullptr;
         screen = static_cast<cFEScreen*>(screen->mNextSibling))
        if (screen->IsRequestPending() || screen->mModalAnimation || screen->IsBusy()) return false;
    return true;
}

// The result says only whether the active screen accepted the request. The node name is matched by
// its hash, and true does not mean that the navigation has finished.
bool cFESystem::NavigateCurrentScreen(const char* node) {
    cFEScreen* screen = gFESystem != nullptr && gFESystem->mScreenManager != nullptr
                            ? gFESystem->mScreenManager->GetActiveScreen()
                            : nullptr;
    if (screen == nullptr || node == nullptr) return false;
    const bool requested = screen->RequestNavigation(HashName(node, 0));
    dbLog("[FE] Screen %s: navigation to %s %s\n", screen->GetName(), node, requested ? "requested" : "refused");
    return requested;
}

// Takes an action that is already hashed, where SendFrontEndEvent hashes a name. The argument is
// stored as a signed number, so 0xffffffff reaches the receiver as -1.
bool cFESystem::SendCustomAction(uint32_t action, uint32_t argument) {
    return cFEManager::SendEvent(
        {cFEManager::EVENT_KIND_CUSTOM_ACTION, action, static_cast<int32_t>(argument), 0});
}

// The manager's camera is used when there is a manager, and the default camera otherwise, so
// drawing does not depend on the manager being alive.
void cFESystem::Render() {
    if (gFESystem == nullptr || gFESystem->mScreenManager == nullptr) return;
    const cFEManager* manager = cFEManager::Instance();
    const MATRIX44& camera = manager != nullptr ? manager->GetCameraMatrix() : cFEManager::DefaultCameraMatrix();
    // With no render object there is no state to set up, but the screens' own Render is still
    // called with the same root matrix.
    if (!RenderObjectExists()) {
        gFESystem->mScreenManager->Render(MATRIX44());
        return;
    }
    // The screens go on the back buffer's overlay viewport, in the front end's layer, which the front
    // end's camera projects: the widgets' quads and texts are placed from the root's plain matrix.
    cSubmitRender& render = cSubmitRender::Instance();
    // The target, layer and matrices set below overwrite the current render state. The pop at the
    // end is tied to this result, because popping after a failed push would remove a state that
    // belongs to someone else.
    const bool pushed = render.PushRenderState();
    render.SetCurrentRenderTarget(OVERLAY_RENDER_TARGET, OVERLAY_VIEWPORT);
    render.GetLayerStackTop().mLayer = cFEQuad::LAYER;
    *render.GetProjectionMatrix() = camera;
    *render.GetViewMatrix() = MATRIX44();
    gFESystem->mScreenManager->Render(MATRIX44());
    if (pushed) render.PopRenderState();
}

// Returns true only if the event manager handled the command, so the caller can use an unhandled
// command for something else.
bool cFESystem::OfferFrontEndCommand(int32_t command) {
    if (gFESystem == nullptr || gFESystem->mScreenManager == nullptr) return false;
    cFEEventManager* events = gFESystem->mScreenManager->GetEventManager();
    return events != nullptr && events->Dispatch(command, 0);
}

// Turns the movie manager's state into single events. The first frame in which a playing movie has
// started sends MovieStarted, and later frames send nothing. The first frame in which it no longer
// plays clears both flags and sends MovieStopped.
void cFESystem::UpdateMovie(float seconds) {
    cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    if (movies == nullptr) return;
    // The queue runs every frame so that a waiting movie starts.
    movies->Update(seconds);
    if (movies->IsPlaying()) {
        mMovieActive = true;
        // Playing and started are separate states. The flag keeps MovieStarted from being sent
        // again on each frame of the same movie.
        if (movies->HasStarted() && !mMovieStartedSent) {
            mMovieStartedSent = true;
            SendFrontEndEvent("MovieStarted");
        }
    } else if (mMovieActive) {
        mMovieActive = false;
        mMovieStartedSent = false;
        SendFrontEndEvent("MovieStopped");
        // The co-op partner hears of the movie's end with the online sessions.
    }
}

// The movie is updated before the manager, so the events it sends are already queued when the
// manager updates the screens.
void cFESystem::UpdateFrame(float seconds) {
    // The loading screen's blocking states hold the movie.
    if (mScreenManager == nullptr || !mScreenManager->IsLoadingBlocking()) UpdateMovie(seconds);
    if (cFEManager* manager = cFEManager::Instance()) {
        // The time is handed over before the manager's update so that the update works with this
        // frame's value. Without a game the last value stays.
        if (const cGame* game = cGame::Instance()) manager->SetTimeValue(game->GetActiveObjectTime());
        manager->Update(seconds);
    }
    if (mSaveLoadWrapper != nullptr) mSaveLoadWrapper->Update();
    if (mSynchroniser != nullptr) mSynchroniser->Update(seconds);
}

// Clears the flags itself, so the next UpdateMovie finds no active movie to close and MovieStopped
// is not sent for movies stopped this way.
void cFESystem::StopFrontEndMovies() {
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) movies->StopAll();
    if (gFESystem != nullptr) {
        gFESystem->mMovieActive = false;
        gFESystem->mMovieStartedSent = false;
    }
}

bool cFESystem::LoadPack(const char* name) { return cFEPackManager::LoadPack(name); }

namespace {

// Entry 0 is the empty name of no screen set, so a set's number indexes the table directly: 4 is
// "FrontEnd". That is why the size is one more than NUM_SCREEN_SETS and why the range check
// includes the upper bound.
constexpr const char* SCREEN_SET_NAMES[cFESystem::NUM_SCREEN_SETS + 1] = {
    "",        "Startup", "LegalScreen", "ZQTIntro",     "FrontEnd", "FEToGame",
    "Loading", "InGame",  "InGameTut1",  "FEToGameShow", "GameShow"};
constexpr const char* GLOBAL_PATH_FILE = "path_global_fe.txt";

}  // namespace

const char* cFESystem::GetScreenSetName(int32_t screenSet) {
    return screenSet >= 0 && screenSet <= NUM_SCREEN_SETS ? SCREEN_SET_NAMES[screenSet] : "";
}

// Sets without a global path file get an empty string and not null, so the result can be used as
// text without a check.
const char* cFESystem::GetScreenSetGlobalPathFile(int32_t screenSet) {
    switch (screenSet) {
        case SCREEN_SET_FRONT_END:
        case SCREEN_SET_IN_GAME:
        case SCREEN_SET_KXR_MATCH:
        case SCREEN_SET_GAME_SHOW: return GLOBAL_PATH_FILE;
        default: return "";
    }
}

// Only records the change. It takes effect in the next Update, or at once through SwitchScreenSet.
// A number out of range leaves both the current and the pending set as they were.
void cFESystem::SetScreenSet(int32_t screenSet) {
    if (screenSet < SCREEN_SET_NONE || screenSet > NUM_SCREEN_SETS) {
        dbLog("[FE] Screen set %d is none of the %d: ignored\n", screenSet, NUM_SCREEN_SETS);
        return;
    }
    mScreenSet = screenSet;
    mPendingScreenSet = screenSet;
}

// The comparison detects a refused number: SetScreenSet does not store it as pending, so no change
// runs. An accepted one is applied here, and since that clears the pending mark, the next Update
// does not apply it again.
void cFESystem::SwitchScreenSet(int32_t screenSet) {
    SetScreenSet(screenSet);
    if (mPendingScreenSet == screenSet) OnScreenSetChanged();
}

// A pending screen set is applied before the frame's update, so the frame already runs with the
// new set. This part works even when the front-end object does not exist.
void cFESystem::Update(float seconds) {
    if (mPendingScreenSet != NO_SCREEN_SET) OnScreenSetChanged();
    if (gFESystem != nullptr) gFESystem->UpdateFrame(seconds);
}

// The close is counted even when there is no screen manager. The pending transition is cancelled
// before the screens are unloaded, so that it cannot bring in a screen afterwards, and both flows
// are then emptied.
void cFESystem::UnloadAllScreens() {
    ++mScreenCloses;
    cFEScreenManager* manager = cFEScreenManager::Get();
    if (manager == nullptr) return;
    manager->CancelPendingTransition();
    manager->UnloadAllScreens();
    manager->GetFlow(cFEScreenManager::MAIN_FLOW).ClearFlow();
    manager->GetFlow(cFEScreenManager::SUB_FLOW).ClearFlow();
}

void cFESystem::OnScreenSetChanged() {
    // Cleared before the change is carried out, so a screen set requested during the change stays
    // pending for the next Update.
    mPendingScreenSet = NO_SCREEN_SET;
    if (cFEScreenManager* manager = cFEScreenManager::Get()) {
        manager->OnScreenSetChanged();
        return;
    }
    // Reached only without a screen manager. The game flow is then moved on directly, since no
    // screens exist to do it.
    dbLog("[FE] Screen set %d (%s)\n", mScreenSet, GetScreenSetName(mScreenSet));
    RunScreenSetFlow(mScreenSet);
}

bool cFESystem::HasScreenManager() { return cFEScreenManager::Get() != nullptr; }

void cFESystem::ActivateLoading(uint32_t kind, bool fade) {
    if (cFEScreenManager* manager = cFEScreenManager::Get()) manager->ActivateLoading(kind, fade);
}

bool cFESystem::BeginLoading() {
    cFEScreenManager* manager = cFEScreenManager::Get();
    return manager != nullptr && manager->BeginLoading();
}

bool cFESystem::IsLoadingBlocking() {
    cFEScreenManager* manager = cFEScreenManager::Get();
    return manager != nullptr && manager->IsLoadingBlocking();
}

void cFESystem::SetLoadingMessage(int32_t priority, const char* text, int32_t first, int32_t second) {
    if (cFEScreenManager* manager = cFEScreenManager::Get()) manager->SetLoadingMessage(priority, text, first, second);
}

void cFESystem::ClearLoadingMessage() {
    if (cFEScreenManager* manager = cFEScreenManager::Get()) manager->ClearLoadingMessage();
}

// Only the two sets that lead from the front end into a game change the flow. For the others the
// flow is left where it is.
void cFESystem::RunScreenSetFlow(int32_t screenSet) {
    cFlow* flow = cFlow::Instance();
    if (flow == nullptr) return;
    switch (screenSet) {
        case SCREEN_SET_FE_TO_GAME: flow->SetFlow(cFlow::FLOW_FE_TO_GAME); break;
        case SCREEN_SET_FE_TO_GAME_SHOW: flow->SetFlow(cFlow::FLOW_FE_TO_GAME_SHOW); break;
        default: break;
    }
}

// Detaches just the movie callbacks and deletes nothing. The object itself is destroyed through
// DestroyFrontEnd.
void cFESystem::Shutdown() {
    cFEMovieHooks::sQueueState = nullptr;
    cFEMovieHooks::sMayStart = nullptr;
}

cGameOptions* cGameOptions::Instance() { return gGameOptions; }

// Calling it again returns the existing record. If the structures heap is not registered yet, the
// record is allocated from heap 0, so this does not depend on CreateFESystem having succeeded.
cGameOptions* cGameOptions::Create() {
    if (gGameOptions) return gGameOptions;
    int32_t heap = gFrontEndHeaps[0].mHeap >= 0 ? gFrontEndHeaps[0].mHeap : 0;
    gGameOptions = new (MAP_FE, heap, MEM_PERM) cGameOptions;
    // The save dialog's summary is the record's slot headers from here on.
    GetSaveDialog().AttachSummary(&gGameOptions->mSlotHeaders);
    return gGameOptions;
}

void cGameOptions::Destroy() {
    if (gGameOptions == nullptr) return;
    // The save dialog points into this record's slot headers, so it must let go of them before the
    // record is deleted.
    GetSaveDialog().AttachSummary(nullptr);
    delete gGameOptions;
    gGameOptions = nullptr;
}

// May be called again: registered heaps are skipped, a heap that could not be carved is tried
// again, and the system is built only once.
void CreateFESystem() {
    for (tFrontEndHeap& heap : gFrontEndHeaps) {
        if (heap.mHeap >= 0) continue;
        heap.mBlock = cMemSystem::Allocate(heap.mSize, MEM_PERM, 0, heap.mPool, heap.mName);
        if (!heap.mBlock) {
            dbLog("Could not carve the %s (%u bytes) from the primary heap\n", heap.mName, heap.mSize);
            continue;
        }
        heap.mHeap = cMemSystem::RegisterHeap(heap.mBlock, heap.mSize, heap.mName, 0);
        dbLog("[FE] %s: %u bytes, heap %d\n", heap.mName, heap.mSize, heap.mHeap);
        // The front end keeps its own lifetimes: its heaps are not watched by region.
        if (heap.mHeap > 0) cMemoryNanny::SetHeapUnchecked(heap.mHeap, true);
    }
    // Only the structures heap is required. If either assets heap is missing, heap 0 takes its
    // place in the settings below.
    if (gFESystem != nullptr || gFrontEndHeaps[0].mHeap < 0) return;
    cFESystem::tSettings settings;
    settings.mStructuresHeap = gFrontEndHeaps[0].mHeap;
    settings.mAssetsHeap = gFrontEndHeaps[1].mHeap >= 0 ? gFrontEndHeaps[1].mHeap : 0;
    settings.mMiniGameAssetsHeap = gFrontEndHeaps[2].mHeap >= 0 ? gFrontEndHeaps[2].mHeap : 0;
    settings.mSwapButtons = gConfig.swap_buttons ? 1 : 0;
    gFESystem = new (MAP_FE, settings.mStructuresHeap, MEM_PERM)
        cFESystem(gFrontEndHeaps[0].mBlock, gFrontEndHeaps[1].mBlock, settings);
}

// The options and the system go first because their memory lies in these heaps. Each heap is then
// unregistered before its block is freed, and the records are reset to null and -1 so that
// CreateFESystem can start afresh.
void DestroyFrontEnd() {
    cGameOptions::Destroy();
    delete gFESystem;
    gFESystem = nullptr;
    for (tFrontEndHeap& heap : gFrontEndHeaps) {
        if (heap.mHeap > 0) cMemSystem::UnregisterHeap(heap.mHeap);
        if (heap.mBlock) cMemSystem::Free(heap.mBlock);
        heap.mBlock = nullptr;
        heap.mHeap = -1;
    }
}

// Returns -1 for an index out of range and also for a heap that was not registered, so the caller
// has to check the result before allocating from it.
int32_t GetFrontEndHeap(int32_t index) {
    if (index < 0 || index >= 3) return -1;
    return gFrontEndHeaps[index].mHeap;
}

// The row follows the prolog setting and the column is the type: type 2 is "ingame", or "ingamep"
// with the prolog experience. Any type outside 0 to 4 gives an empty name.
const char* GetFEPackName(int32_t type) {
    static const char* const NAMES[2][5] = {{"fecmn", "mainmenu", "ingame", "loading", "portraits"},
                                            {"fecmnp", "mainmenup", "ingamep", "loadingp", "portraitsp"}};
    if (type < 0 || type >= 5) return "";
    return NAMES[gConfig.enable_prolog_experience ? 1 : 0][type];
}

// The low ten bits of a Windows language id hold the primary language, so regional variants fall
// together: 1036 and 2060 both leave 12 and give French. Languages 4 and 5 never come from here,
// only from the display_language setting.
int32_t GetLanguageFromLanguageId(uint32_t languageId) {
    switch (languageId & 0x3ff) {
        case 12: return 1;  // French
        case 16: return 2;  // Italian
        case 10: return 3;  // Spanish
        case 17: return 6;  // Japanese
        case 18: return 7;  // Korean
        default: return 0;
    }
}

// The sources rank as configuration, then registry, then the user's system language. A registry
// text of "1036" gives 1. "65536" parses, but its low 16 bits are zero, so the system language is
// used instead.
int32_t GetFELanguage() {
    uint32_t languageId = 0;
    char text[32] = {};
    int64_t value = 0;
    if (shell::ReadRegistryText(REGISTRY_KEY, "Language", text, sizeof(text)) && ParseDecimal(text, &value) &&
        (value & 0xffff) != 0)
        languageId = static_cast<uint32_t>(value & 0xffff);
    else
        languageId = shell::GetUserDefaultLanguageId();
    int32_t language = GetLanguageFromLanguageId(languageId);
    if (gConfig.display_language[0] != '\0') {
        // A configured code replaces the detected language even when it is not in the list: "ja"
        // gives 6, while an unknown code such as "de" stays at 0, English.
        language = 0;
        for (int32_t i = 0; i < 8; ++i)
            if (std::strcmp(gConfig.display_language, LANGUAGE_CODES[i]) == 0) language = i;
    }
    return language;
}

// The comparison is exact, including case and underscores: "UK" gives 4. An unknown name gives 1,
// North_America, the same as an empty setting.
int32_t GetRegionIndex() {
    if (gConfig.region[0] == '\0') return DEFAULT_REGION;
    for (int32_t i = 0; i < 16; ++i)
        if (std::strcmp(gConfig.region, REGION_NAMES[i]) == 0) return i;
    return 1;
}

// The language is determined afresh on each call, and its kind selects the fonts to load. Before
// the packs are created, or after they are destroyed, the call does nothing.
void ReloadFEFonts() {
    if (cFEPackManager* packs = cFEPackManager::Instance())
        packs->ReloadFonts(cFEPackManager::GetLanguageKind(GetFELanguage()), false);
}
