// The game's answers to what the game-show frame screens ask, and the show's movie and texture names.
#include "source/common/fe/screen/custom/gs/fegsworld.h"

#include <cstdio>

#include "library/audiolib/common/audioevent.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/core/controller.h"
#include "source/common/fe/gameshowscreens.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/flow/flow.h"
#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/storage/gamedata.h"

namespace fegs {
namespace {
// The bike tutorial shares the lawnmower's movies and page.
constexpr const char* SHORT_NAMES[NUM_TYPES] = {"shootinggallery", "lawnmower", "elkhorn", "hamstro",
                                                "hattrick",        "lawnmower", "bounty",  "tank",
                                                "wheelbarrow",     "pike",      "stickit"};

// Every part comes from this file's fixed tables, so the format is fixed and the length is checked.
bool Join(char* out, int32_t size, const char* prefix, const char* name, const char* suffix) {
    if (out == nullptr || size <= 0) return false;
    // snprintf returns the length the full text needs, so a result of size or more means it was
    // cut. "gameshow/tankintro.bik" has 22 characters and needs a size of at least 23. A cut name
    // is emptied, so no partial path gets out.
    const int written = std::snprintf(out, static_cast<size_t>(size), "%s%s%s", prefix, name, suffix);
    if (written < 0 || written >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}
}  // namespace

// Null marks a type outside the table; the name builders below each test for it.
const char* ShortName(int32_t type) { return type >= 0 && type < NUM_TYPES ? SHORT_NAMES[type] : nullptr; }

bool IntroMovieName(int32_t type, char* out, int32_t size) {
    const char* name = ShortName(type);
    if (name == nullptr) {
        // The buffer is emptied for an unknown type too, so a caller that ignores the result does
        // not read old contents.
        if (out != nullptr && size > 0) out[0] = '\0';
        return false;
    }
    return Join(out, size, "gameshow/", name, "intro.bik");
}

bool IntroTextMoviePath(int32_t type, char* out, int32_t size) {
    const char* name = ShortName(type);
    if (name == nullptr) {
        if (out != nullptr && size > 0) out[0] = '\0';
        return false;
    }
    // Unlike the intro name this path includes the data/movies folder. Its "_text" part is what
    // the subtitle screen looks for to stay silent, as in "tankintro_text.bik".
    return Join(out, size, "data/movies/gameshow/", name, "intro_text.bik");
}

void InstructionTextureName(int32_t type, char* out, int32_t size) {
    const char* name = ShortName(type);
    // This one has no result to test: an unknown type falls back to the hamstro page, and a buffer
    // that is too short is left holding an empty string.
    Join(out, size, "kxr_instruction_", name != nullptr ? name : "hamstro", ".qzt");
}

}  // namespace fegs

namespace {
// The default world keeps no pointers to the game's managers. Its methods look them up on every
// call and give a neutral answer, such as null, 0 or an empty string, when one is absent, so the
// screens can ask at any time during loading or shutdown.
cFEGSWorld gGameWorld;
cFEGSWorld* gWorld = &gGameWorld;
// The splash's pack: its header only, the entries read as the page asks for them.
cBigFile gSplashPack;
// The pack and this flag are shared by the whole program and not owned by one splash screen.
bool gSplashPackOpen = false;

cScene* Scene() {
    // The lookups below build on one another, from game to scene to AI manager to its parts. Each
    // passes a null along, so callers need to test only the last result.
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

cAIManager* AI() {
    cScene* scene = Scene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

cMiniGameManager* MiniGames() {
    cAIManager* ai = AI();
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}

cAVManager* AV() {
    cAIManager* ai = AI();
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

cGameModeGameShow* GameShow() {
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    return modes != nullptr ? modes->GetGameModeGameShow() : nullptr;
}

int32_t CurrentLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE;
}
}  // namespace

// Null restores the default, which keeps gWorld valid for Get. The pointer is stored as it is, so
// a replacement must stay alive until another is set.
void cFEGSWorld::Set(cFEGSWorld* world) { gWorld = world != nullptr ? world : &gGameWorld; }
cFEGSWorld& cFEGSWorld::Get() { return *gWorld; }

bool cFEGSWorld::IsSceneReady() { return Scene() != nullptr; }

float cFEGSWorld::GetFrameTime() {
    cScene* scene = Scene();
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}

float cFEGSWorld::GetRealFrameTime() {
    cFEManager* manager = cFEManager::Instance();
    // The splash subtracts this from its timers, so without a frontend manager they stand still.
    return manager != nullptr ? manager->GetRealFrameTime() : 0.0f;
}

cMiniGameInterface* cFEGSWorld::GetLevelMiniGame() {
    cMiniGameManager* minigames = MiniGames();
    const int32_t level = CurrentLevel();
    // The shared arena level has no single minigame of its own here and answers null;
    // GetArenaMiniGame resolves that case.
    if (minigames == nullptr || level == LEVEL_NONE || level == LEVEL_ARENA_MINIGAMES) return nullptr;
    return minigames->GetMiniGame(level);
}

cMiniGameInterface* cFEGSWorld::GetArenaMiniGame() {
    cMiniGameManager* minigames = MiniGames();
    cScene* scene = Scene();
    if (minigames == nullptr || scene == nullptr) return nullptr;
    const cMinigamesAssetManager* arena = scene->GetMinigamesAssetManager();
    const int32_t chosen = arena != nullptr ? arena->GetChosenArenaLevel() : LEVEL_NONE;
    // The chosen arena level decides the minigame, and with none chosen the arena level itself is
    // looked up. Unlike GetLevelMiniGame this does not read the current level.
    return minigames->GetMiniGame(chosen == LEVEL_NONE ? LEVEL_ARENA_MINIGAMES : chosen);
}

bool cFEGSWorld::IsGameShowFlow() {
    const cFlow* flow = cFlow::Instance();
    return flow != nullptr && flow->GetFlowIndex() == cFlow::FLOW_GAME_SHOW;
}

int32_t cFEGSWorld::GetGameShowEventIndex() {
    const cGameModeGameShow* show = GameShow();
    return show != nullptr ? show->mCurrentEvent : 0;
}

int32_t cFEGSWorld::GetGameShowEventCount() {
    const cGameModeGameShow* show = GameShow();
    return show != nullptr ? show->mEventCount : 0;
}

void cFEGSWorld::AddPendingSync() {
    if (cMiniGameManager* minigames = MiniGames()) minigames->AddPendingSync();
}

void cFEGSWorld::RemovePendingSync() {
    if (cMiniGameManager* minigames = MiniGames()) minigames->RemovePendingSync();
}

int32_t cFEGSWorld::GetPendingSyncs() {
    const cMiniGameManager* minigames = MiniGames();
    return minigames != nullptr ? minigames->GetPendingSyncs() : 0;
}

float cFEGSWorld::GetPendingSyncTime() {
    const cMiniGameManager* minigames = MiniGames();
    return minigames != nullptr ? minigames->GetPendingSyncTime() : 0.0f;
}

void cFEGSWorld::BroadcastVideo(const char* name, bool playOnFrontEnd) {
    // The video goes out as a minigame broadcast, whereas QueueFrontEndMovie below puts a movie
    // straight into the local manager's queue.
    cVideoActionBroadcastEvent video;
    video.Set(name, playOnFrontEnd);
    BroadcastMiniGameEvent(Scene(), video, BROADCAST_NORMAL, __FILE__, __LINE__);
}

bool cFEGSWorld::QueueFrontEndMovie(const char* path) {
    cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    if (movies == nullptr) return false;
    // Full screen over black, skippable, at the cinematics level the video action plays at.
    tMovieRequest request;
    request.mPath = path;
    request.mVolume = 1.0f;
    return movies->Queue(request);
}

const char* cFEGSWorld::GetMovieName() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // The name is asked for only while a movie plays, and a missing one becomes an empty string,
    // so callers may walk it without a null test.
    const char* name = movies != nullptr && movies->IsPlaying() ? movies->GetName() : nullptr;
    return name != nullptr ? name : "";
}

int32_t cFEGSWorld::GetMovieFrame() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // -1 means that no movie is playing, which keeps it apart from a real frame 0.
    return movies != nullptr && movies->IsPlaying() ? movies->GetFrame() : -1;
}

void cFEGSWorld::StartScoreboard() {
    if (cAVManager* av = AV()) av->StartScoreboardMovie();
}

void cFEGSWorld::StopScoreboard() {
    if (cAVManager* av = AV()) av->StopScoreboardMovie();
}

void cFEGSWorld::PlaySound(const char* name) { cAudioManager::Instance().PostEventByName(name); }

void cFEGSWorld::PostIntroAudio(int32_t type) {
    cAudioEvent event("MinigameGameIntro");
    // The type travels as a variable of the one intro event, so all minigames share that event
    // name.
    event.SetLocalVariable("minigameGameType", type);
    cAudioManager::Instance().PostEvent(event, 0);
}

void cFEGSWorld::FlushZombiance() { cAudioManager::Instance().GetZombience().Clear(); }

void cFEGSWorld::SetCameraIntroMode(int32_t type) {
    cScene* scene = Scene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    if (director == nullptr) return;
    director->SetMinigameType(type);
    director->SetMode(cCameraDirector::MODE_INTRO_PAN);
}

void cFEGSWorld::SetRenderSwitch(bool on) { cEnvironmentManager::SetRenderSwitch(on); }

bool cFEGSWorld::GoToScreen(uint32_t nameHash) { return cFEManager::GoToScreen(nameHash, nullptr); }

namespace {
// Each sync point of the show's screens completes under a token of its own.
uint32_t SyncToken(int32_t syncPoint) {
    // Every sync point other than 7 gets the event display's token. A further sync point used at
    // the same time would share that registration and needs a token of its own.
    return syncPoint == 7 ? cSyncPointBroadcastEvent::TOKEN_SPLASH : cSyncPointBroadcastEvent::TOKEN_EVENT_HUD;
}
}  // namespace

bool cFEGSWorld::BroadcastSyncPoint(int32_t syncPoint, tSyncCallback callback, void* context) {
    const uint32_t token = SyncToken(syncPoint);
    // The callback is registered before the broadcast goes out, so a completion that comes back at
    // once already finds it.
    cSyncPointBroadcastEvent::RegisterCallback(token, callback, context);
    // The leading colons are needed: inside the class the plain name would find this method
    // instead of the free function. A false result tells the caller to complete the sync point
    // itself, as the splash does.
    return ::BroadcastSyncPoint(Scene(), syncPoint, token, __FILE__, __LINE__);
}

void cFEGSWorld::CancelSyncPoint(int32_t syncPoint) {
    // The callback is removed by token alone, so this drops whatever is registered for that sync
    // point, whoever registered it.
    cSyncPointBroadcastEvent::UnregisterCallback(SyncToken(syncPoint));
}

void cFEGSWorld::BroadcastQuit(int32_t reason) {
    cQuitOnlineBroadcastEvent quit;
    quit.mLogoutReason = reason;
    BroadcastMiniGameEvent(Scene(), quit, BROADCAST_NORMAL, __FILE__, __LINE__);
}

bool cFEGSWorld::ShowDialog(uint32_t key, cFEEventHandler* owner) {
    return ::ShowDialog(key, owner, nullptr, nullptr, 0);
}

bool cFEGSWorld::ShowKeyboardPrompts() { return cFEPackManager::GetPCIcons(); }

int32_t cFEGSWorld::GetLocalControllerSlot() {
    const cGameData* data = cGameData::Instance();
    const int32_t slot = data != nullptr ? data->GetControllerIndex() : -1;
    // Slots 0 to 15 pass through, and anything else becomes 16; a missing game data gives -1 and
    // so 16. The pause menu reads 16 as every slot.
    return slot >= 0 && slot < 16 ? slot : 16;
}

bool cFEGSWorld::OpenSplashPack() {
    // Opens are not counted. A second open just succeeds, and the first CloseSplashPack closes the
    // pack for everyone.
    if (gSplashPackOpen) return true;
    gSplashPackOpen = gSplashPack.LoadHeader(fegs::SPLASH_PACK, MAP_FE, 0, MEM_PERM);
    if (!gSplashPackOpen) dbLog("[GS] %s could not be opened\n", fegs::SPLASH_PACK);
    return gSplashPackOpen;
}

int32_t cFEGSWorld::LoadSplashTexture(const char* name) {
    cFEPackManager* packs = cFEPackManager::Instance();
    // -1 stands for no texture throughout these methods, and an unopened pack gives it without a
    // load being tried.
    if (packs == nullptr || !gSplashPackOpen) return -1;
    return packs->LoadTextureFile(&gSplashPack, name);
}

void cFEGSWorld::ReleaseTexture(int32_t* handle) {
    cFEPackManager* packs = cFEPackManager::Instance();
    if (handle == nullptr || *handle < 0) return;
    // The handle is set to -1 afterwards even without a pack manager, so releasing the same handle
    // twice does nothing the second time.
    if (packs != nullptr) packs->ReleaseTexture(handle, 0);
    *handle = -1;
}

void cFEGSWorld::CloseSplashPack() {
    if (!gSplashPackOpen) return;
    gSplashPack.Release();
    gSplashPackOpen = false;
}

const char* cFEGSWorld::GetString(int32_t id) {
    const char* text = cFEStringTable::GetString(id);
    // An unknown id gives an empty string, so the subtitle screen can pass the result straight to
    // its text widget.
    return text != nullptr ? text : "";
}

void cFEGSWorld::AddAVListener(cAVListener* listener) {
    // Without an AV manager the listener is not added and the caller is not told, so a screen that
    // opens before the scene exists hears no events.
    if (cAVManager* av = AV()) av->AddListener(listener);
}

void cFEGSWorld::RemoveAVListener(cAVListener* listener) {
    if (cAVManager* av = AV()) av->RemoveListener(listener);
}

void cFEGSWorld::PostAVEvent(int32_t id) {
    if (cAVManager* av = AV()) av->PostEvent(id);
}

void cFEGSWorld::NotifyMiniGameReady() {
    cMiniGameManager* minigames = MiniGames();
    cMiniGameInterface* current = minigames != nullptr ? minigames->GetCurrentMiniGameObject() : nullptr;
    // The intro is raised once, on a minigame that has begun.
    if (current == nullptr || current->GetState() != cMiniGameInterface::STATE_BEGUN) return;
    minigames->OnMiniGameIntro();
    dbLog("[Minigame] %d intro\n", current->GetType());
}

bool cFEGSWorld::IsMissionMatch() { return gKXRMatchRunning; }

void cFEGSWorld::PostAudio(const char* name, const tGSAudioVariable* variables, int32_t count) {
    cAudioEvent event(name);
    // A null list posts the event without variables, whatever the count says.
    for (int32_t i = 0; variables != nullptr && i < count; ++i)
        event.SetLocalVariable(variables[i].mName, variables[i].mValue);
    cAudioManager::Instance().PostEvent(event, 0);
}

void cFEGSWorld::SetGlobalAudioParam(const char* name, float value) {
    // Global parameters are addressed by the hash of their name, while the event variables above
    // are passed by the name itself.
    cAudioManager::Instance().SetGlobalParam(HashName(name), value);
}

void cFEGSWorld::SetControllerState(uint32_t state) { cController::SetState(state); }

void cFEGSWorld::SetCameraPlayMode(int32_t type) {
    cScene* scene = Scene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    if (director == nullptr) return;
    director->SetMinigameType(type);
    director->SetMode(cCameraDirector::MODE_MINIGAME);
}

void cFEGSWorld::SetCameraResultsMode() {
    cScene* scene = Scene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    // Only the mode changes here; the minigame type given earlier by the intro or play mode is
    // left alone.
    if (director != nullptr) director->SetMode(cCameraDirector::MODE_TRANSITION);
}

void cFEGSWorld::PlayMiniGameStart() { PlaySound("MinigameStart"); }

bool cFEGSWorld::RequestNavigation(cFEScreen* screen, uint32_t target, int32_t a, int32_t b) {
    tFENavParams params;
    params.mA = a;
    params.mB = b;
    // A screen navigates through its own request, and without one the frontend manager is asked
    // directly. The parameters live on this call's stack, so their address must not be kept after
    // it returns.
    return screen != nullptr ? screen->RequestNavigation(target, &params) : cFEManager::GoToScreen(target, &params);
}

void cFEGSWorld::SendEventToMissions(uint32_t eventHash) {
    cAIManager* ai = AI();
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions != nullptr) missions->SendEventToMissions(eventHash, nullptr);
}

int32_t cFEGSWorld::GetGameShowRank(int32_t player) {
    const cGameModeGameShow* show = GameShow();
    // Without a game show each player gets 3, the last of the four rank positions counted from 0.
    return show != nullptr ? show->GetPlayerRank(player) : 3;
}

void cFEGSWorld::BroadcastNegotiation(int32_t player) {
    cNegotiateOperationBroadcastEvent negotiate;
    negotiate.SetKind5(player, 0);
    BroadcastMiniGameEvent(Scene(), negotiate, BROADCAST_NORMAL, __FILE__, __LINE__);
}
