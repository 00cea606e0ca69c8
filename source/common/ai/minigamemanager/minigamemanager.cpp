// The minigame manager: the eleven minigames, their levels and categories, which one runs, the events
// handed on to it, the arena's ready bits and sync points, the game show's draw and the join state.
#include "source/common/ai/minigamemanager/minigamemanager.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamebiketutorial.h"
#include "source/common/ai/missionmanager/missionqueries.h"
#include "source/common/ai/minigamemanager/minigamebountyhunter.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/minigamemanager/minigamehamstroball.h"
#include "source/common/ai/minigamemanager/minigamehattrick.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/ai/minigamemanager/minigamelawnmower.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/ai/minigamemanager/minigameshootinggallery.h"
#include "source/common/ai/minigamemanager/minigamestickit.h"
#include "source/common/ai/minigamemanager/minigametank.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/scene.h"
#include "source/common/fe/gameshowscreens.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"

namespace {

// The level each minigame type is played in, and its game-show category, by type.
constexpr int32_t MINIGAME_LEVELS[cMiniGameManager::NUM_MINIGAME_TYPES] = {
    LEVEL_SHOOTINGGALLERY, LEVEL_LAWNMOWER, LEVEL_ELKHORN,     LEVEL_HAMSTROBALL, LEVEL_MADHATTER, LEVEL_BIKETUTORIAL,
    LEVEL_BOUNTYHUNTER,    LEVEL_TANK,      LEVEL_WHEELBARROW, LEVEL_PIKE,        LEVEL_STICK_IT};
constexpr int32_t MINIGAME_CATEGORIES[cMiniGameManager::NUM_MINIGAME_TYPES] = {1, 3, 1, 0, 2, 5, 1, 0, 5, 2, 2};
constexpr int32_t MINIGAME_WHEELBARROW = 8;
constexpr float ARENA_FACTOR_ELSEWHERE = 1.0f;
constexpr float ARENA_FACTOR_PEER = 10.0f;
constexpr float ARENA_FACTOR_LOCAL = 0.5f;
constexpr int32_t JOIN_RECORD_KIND = 2;
constexpr uint32_t JOIN_RECORD_SIZE = 24;

// The game show's draw: one generator of the system's kind, seeded once from the clock.
struct tGameShowDraw {
    cRandomGenerator mGenerator;
    bool mSeeded = false;
};
tGameShowDraw gGameShowDraw;

uint32_t DrawGameShow() {
    if (!gGameShowDraw.mSeeded) {
        uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
        seed %= RANDOM_MAX;
        gGameShowDraw.mGenerator.mState = seed != 0 ? seed : 1;
        gGameShowDraw.mSeeded = true;
    }
    gGameShowDraw.mGenerator.mState = RandomStep(gGameShowDraw.mGenerator.mState);
    return gGameShowDraw.mGenerator.mState;
}

bool FrontEndMoviePlays() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    return movies != nullptr && movies->IsPlaying();
}

cMiniGameInterface* MakeMiniGame(cScene* scene, int32_t type) {
    const int32_t category = MINIGAME_CATEGORIES[type];
    switch (type) {
        case 0: return new cMiniGameShootingGallery(scene, type, category);
        case 1: return new cMiniGameLawnmower(scene, type, category);
        case 2: return new cMiniGameElkhorn(scene, type, category);
        case 3: return new cMiniGameHamstroBall(scene, type, category);
        case 4: return new cMiniGameHatTrick(scene, type, category);
        // The bike tutorial is the lawnmower's minigame with its own class.
        case 5: return new cMiniGameBikeTutorial(scene, type, category);
        case 6: return new cMiniGameBountyHunter(scene, type, category);
        case 7: return new cMiniGameTank(scene, type, category);
        case 8: return new cMiniGameWheelbarrow(scene, type, category);
        case 9: return new cMiniGamePike(scene, type, category);
        case 10: return new cMiniGameStickIt(scene, type, category);
        default: return nullptr;
    }
}

}  // namespace

cMiniGameManager::cMiniGameManager(cScene* scene) : cPlaceholderManager(scene) {
    mCurrentType = MINIGAME_NONE;
    mRoundFlag = false;
    mReadyBits = 0;
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) {
        mOwnMiniGames[type] = MakeMiniGame(scene, type);
        ++mCategoryCounts[MINIGAME_CATEGORIES[type]];
        mOwnMiniGames[type]->SetServices(mServices);
        mOwnMiniGames[type]->Reset();
    }
    Init();
}

cMiniGameManager::~cMiniGameManager() {
    // A sync point still to come must not call a manager that is gone.
    cSyncPointBroadcastEvent::UnregisterCallback(SYNC_POINT_TOKEN);
    for (cMiniGameInterface*& game : mOwnMiniGames) {
        delete game;
        game = nullptr;
    }
}

void cMiniGameManager::SetServices(cMiniGameServices* services) {
    mServices = services != nullptr ? services : &mOwnServices;
    for (cMiniGameInterface* game : mOwnMiniGames) game->SetServices(mServices);
}

void cMiniGameManager::ResetAllMiniGames() {
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) GetMiniGameByType(type)->Reset();
}

void cMiniGameManager::Init() {
    mReservedWord = 0;
    mCurrentType = MINIGAME_NONE;
    mRoundFlag = false;
    mReadyBits = 0;
    mBikeTutorialMode = false;
    mPendingSyncs = 0;
    mPendingSyncTime = -1.0f;
    mPike = tPikeMinigame{};
    ResetAllMiniGames();
}

bool cMiniGameManager::IsGameShowFlowActive() const {
    const cFlow* flow = cFlow::Instance();
    return flow != nullptr && flow->IsGameshowFlowActive();
}

// ---- Lookups ----

bool cMiniGameManager::GetPikePlayerLocatorPosition(int32_t player, COORD3* out) const {
    if (player < 0 || player >= NUM_MINIGAME_PLAYERS || out == nullptr) return false;
    *out = mPike.mPlayerLocators[player];
    return true;
}

bool cMiniGameManager::GetPikeSlotPosition(int32_t player, COORD3* out) const {
    if (player < 0 || player >= NUM_MINIGAME_PLAYERS || out == nullptr || mPike.mPlayerBytes[player] == 0) return false;
    *out = mPike.mSlots[player];
    return true;
}

int32_t cMiniGameManager::GetMiniGameLevel(int32_t type) {
    return type >= 0 && type < NUM_MINIGAME_TYPES ? MINIGAME_LEVELS[type] : NO_MINIGAME_LEVEL;
}

int32_t cMiniGameManager::GetMiniGameCategory(int32_t type) {
    return type >= 0 && type < NUM_MINIGAME_TYPES ? MINIGAME_CATEGORIES[type] : CATEGORY_NOT_DRAWN;
}

int32_t cMiniGameManager::GetMiniGameForLevel(int32_t level) const {
    if (level == LEVEL_ARENA_MINIGAMES) {
        const cScene* scene = GetScene();
        const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
        level = minigames != nullptr ? minigames->GetChosenArenaLevel() : LEVEL_NONE;
    }
    return FindMiniGameOfLevel(level);
}

int32_t cMiniGameManager::FindMiniGameOfLevel(int32_t level) {
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) {
        if (MINIGAME_LEVELS[type] == level) return type;
    }
    return MINIGAME_NONE;
}

cMiniGameInterface* cMiniGameManager::GetCurrentMiniGameObject() {
    if (mBikeTutorialMode) return GetMiniGameByType(MINIGAME_BIKETUTORIAL);
    const cGameModeGameShow* show = MiniGameShowMode();
    if (show == nullptr) return nullptr;
    // The record comes from the front end and the save: a slot or type it does not hold is none.
    const int32_t slot = show->mCurrentEvent;
    if (slot < 0 || slot >= cGameModeGameShow::MAX_EVENTS) return nullptr;
    const int32_t type = show->mEvents[slot].mType;
    return type >= 0 && type < NUM_MINIGAME_TYPES ? GetMiniGameByType(type) : nullptr;
}

bool cMiniGameManager::IsGameShowMiniGame(int32_t type) {
    return type >= 0 && type < NUM_MINIGAME_TYPES && type != MINIGAME_WHEELBARROW;
}

int32_t cMiniGameManager::SumPlayerStat(int32_t player) {
    if (player < 0 || player >= NUM_MINIGAME_PLAYERS) return 0;
    const cGameModeGameShow* show = MiniGameShowMode();
    if (show == nullptr) return 0;
    int64_t total = 0;
    const int32_t rows = show->mEventCount < cGameModeGameShow::MAX_EVENTS ? show->mEventCount : cGameModeGameShow::MAX_EVENTS;
    for (int32_t row = 0; row < rows; ++row)
        total += int64_t(show->mEvents[row].mFirstValues[player]) + show->mEvents[row].mSecondValues[player];
    return static_cast<int32_t>(total);
}

float cMiniGameManager::GetArenaPlayerFactor(int32_t, bool remote) const {
    const cScene* scene = GetScene();
    const cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    if (arena == nullptr || !arena->IsActive()) return ARENA_FACTOR_ELSEWHERE;
    return remote ? ARENA_FACTOR_PEER : ARENA_FACTOR_LOCAL;
}

// ---- Control ----

void cMiniGameManager::StartMiniGame(int32_t type) {
    if (type < 0 || type >= NUM_MINIGAME_TYPES || mCurrentType != MINIGAME_NONE) return;
    cMiniGameInterface* game = GetMiniGameByType(type);
    if (game == nullptr) return;
    mCurrentType = type;
    game->Begin();
    GetCustomTestManager().OnMinigameStarted(type);
}

void cMiniGameManager::JoinMiniGame(int32_t type, float joinTime, const void* joinData) {
    if (type < 0 || type >= NUM_MINIGAME_TYPES || mCurrentType != MINIGAME_NONE) return;
    cMiniGameInterface* game = GetMiniGameByType(type);
    if (game == nullptr) return;
    if (type != MINIGAME_BIKETUTORIAL) {
        dbAssertFailed("mini_game == MINIGAME_BIKETUTORIAL && \"no other mini games currently support join in progress\"",
                       __FILE__, __LINE__);
        // A minigame joined without its own start has none of its level objects: refused.
        return;
    }
    mCurrentType = type;
    if (!game->JoinInProgress(joinTime, joinData)) {
        mCurrentType = MINIGAME_NONE;
        return;
    }
    GetCustomTestManager().OnMinigameStarted(type);
}

void cMiniGameManager::RestartCurrentMiniGame() {
    cMiniGameInterface* game = Forwarded();
    if (game == nullptr) return;
    if (cGameModeGameShow* show = MiniGameShowMode()) {
        const int32_t slot = show->mCurrentEvent;
        if (slot >= 0 && slot < cGameModeGameShow::MAX_EVENTS && show->mEvents[slot].mValue == EVENT_STATUS_STARTED)
            show->mEvents[slot].mValue = EVENT_STATUS_RESTARTED;
    }
    game->mState = cMiniGameInterface::STATE_IDLE;
    game->mPendingPoints = 0;
    game->Cleanup();
    game->OnRestart();
    if (IsNetworkGameConnected()) mServices->ClearPendingMinigameObjects();
    RestartArena(mCurrentType, false);
    mReadyBits |= FE_READY_TO_GO;
    dbLog("cMiniGameManager::RestartCurrentMiniGame - Set FE_READY_TO_GO\n");
}

void cMiniGameManager::RestartArena(int32_t type, bool onlyArenaLevels) {
    mRoundFlag = true;
    cController::SetState(CONTROLLER_STATE_RESTART);
    if (type < 0 || type >= NUM_MINIGAME_TYPES) return;
    const int32_t level = GetMiniGameLevel(type);
    if (onlyArenaLevels && !cLevel::IsArenaLevel(level)) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The arena is reached as the handlers reach it, through the handler services.
    cHandlerServices& services = ai->GetHandlerServices();
    services.SetupArena(level);
    if (services.IsInMinigameArena())
        ai->RestartMiniGameReset();
    else
        dbAssertFailed("false && \"How come you are not in LEVEL_ARENA_MINIGAMES?\"", __FILE__, __LINE__);
}

void cMiniGameManager::SeedGameShowDraw(uint32_t seed) {
    seed %= RANDOM_MAX;
    gGameShowDraw.mGenerator.mState = seed != 0 ? seed : 1;
    gGameShowDraw.mSeeded = true;
}

void cMiniGameManager::ChooseGameShowMiniGames() {
    cGameModeGameShow* show = MiniGameShowMode();
    if (show == nullptr) return;
    int32_t previous[NUM_GAME_SHOW_EVENTS];
    for (int32_t slot = 0; slot < NUM_GAME_SHOW_EVENTS; ++slot) previous[slot] = show->mEventTypes[slot];
    show->ClearEvents();
    for (int32_t& bonus : show->mBonus) bonus = 0;
    for (int32_t slot = 0; slot < NUM_GAME_SHOW_EVENTS; ++slot) {
        const int32_t category = slot < NUM_GAME_SHOW_EVENTS ? slot : CATEGORY_NOT_DRAWN;
        const int32_t count = mCategoryCounts[category];
        if (count <= 0) continue;
        int32_t chosen = MINIGAME_NONE;
        do {
            const int32_t n = static_cast<int32_t>(DrawGameShow() % static_cast<uint32_t>(count));
            int32_t seen = 0;
            for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) {
                if (MINIGAME_CATEGORIES[type] != category) continue;
                if (seen++ == n) {
                    chosen = type;
                    break;
                }
            }
        } while (count > 1 && chosen == previous[slot]);
        show->AddEvent(chosen);
    }
}

// ---- The frame ----

void cMiniGameManager::Update(float dt) {
    if (mPendingSyncs > 0) {
        mPendingSyncTime += dt;
        if (mPendingSyncTime >= PENDING_SYNC_TIME_OUT) {
            dbLog("we are quiting for the minigame manager time out.\n");
            cQuitOnlineBroadcastEvent quit;
            quit.mLogoutReason = QUIT_REASON_TIME_OUT;
            BroadcastMiniGameEvent(GetScene(), quit, BROADCAST_NORMAL, __FILE__, __LINE__);
            mPendingSyncs = 0;
            mPendingSyncTime = 0.0f;
        }
    }
    if (mReadyBits == EVERYTHING_READY_TO_GO) {
        mReadyBits = 0;
        // The arena starts: every manager hears that the level is ready.
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        if (ai != nullptr)
            ai->OnNotify171();
        else
            OnNotify171();
        dbLog("cMiniGameManager - EVERYTHING_READY_TO_GO\n");
    }
    if (FrontEndMoviePlays()) return;
    // A minigame the test interpreter starts outside the game show plays on in the game's frame too.
    if (!IsGameShowFlowActive() && !mBikeTutorialMode && mCurrentType == MINIGAME_NONE) return;
    if (cMiniGameInterface* current = Forwarded()) UpdateGameShowScreens(*this, *current);
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) GetMiniGameByType(type)->UpdateFrame(dt);
}

void cMiniGameManager::Render(int32_t renderArgument) {
    if (!IsGameShowFlowActive() || FrontEndMoviePlays()) return;
    for (int32_t type = 0; type < NUM_MINIGAME_TYPES; ++type) {
        cMiniGameInterface* game = GetMiniGameByType(type);
        if (game->GetState() >= cMiniGameInterface::STATE_RUNNING) game->Render(renderArgument);
    }
}

bool cMiniGameManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t) {
    if (stream == nullptr || position == nullptr) return false;
    uint32_t word = static_cast<uint32_t>(mReservedWord);
    const bool ok = SerializeWord(*stream, *position, word);
    if (ok && stream->IsReading()) mReservedWord = static_cast<int32_t>(word);
    return ok;
}

// ---- The level's events ----

void cMiniGameManager::OnLevelTransitionFinishing() {
    if (cMiniGameInterface* game = Forwarded()) game->Stop();
    mCurrentType = MINIGAME_NONE;
}

void cMiniGameManager::OnLevelRestart() {
    mBikeTutorialMode = false;
    ResetAllMiniGames();
}

void cMiniGameManager::OnLevelLoaded() {
    if (!IsGameShowFlowActive()) ResetAllMiniGames();
}

void cMiniGameManager::OnNotify171() {
    cScene* scene = GetScene();
    const cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    const int32_t selected = arena != nullptr ? arena->GetChosenArenaLevel() : LEVEL_NONE;
    if (!IsGameShowFlowActive() || selected == LEVEL_NONE || selected == LEVEL_ARENA_MINIGAMES) return;
    const int32_t type = FindMiniGameOfLevel(selected);
    if (IsNetworkGameConnected() && mServices->IsSessionMinigame()) {
        cSyncRandomSeedsBroadcastEvent seeds;
        seeds.mAIRandomizerSeed = static_cast<int32_t>(GetRandState(0));
        seeds.mZombieRandomizerSeed = static_cast<int32_t>(GetRandState(4));
        seeds.mRenderRandomizerSeed = static_cast<int32_t>(GetRandState(1));
        BroadcastMiniGameEvent(scene, seeds, BROADCAST_NORMAL, __FILE__, __LINE__);
        AddPendingSync();
        cSyncPointBroadcastEvent::RegisterCallback(SYNC_POINT_TOKEN, MinigamesReadyForPlay, this);
        if (!BroadcastSyncPoint(scene, SYNCPOINT_TYPE_MINIGAMES_READY_FOR_PLAY, SYNC_POINT_TOKEN, __FILE__, __LINE__))
            MinigamesReadyForPlay(SYNCPOINT_TYPE_MINIGAMES_READY_FOR_PLAY, this);
        dbLog("LevelReady - SYNCPOINT_TYPE_MINIGAMES_READY_FOR_PLAY\n");
        return;
    }
    cMinigameActionBroadcastEvent start;
    start.SetKind0(type);
    BroadcastMiniGameEvent(scene, start, BROADCAST_NORMAL, __FILE__, __LINE__);
    mServices->GoToScreen("GSWrapper");
}

void cMiniGameManager::MinigamesReadyForPlay(int32_t kind, void* manager) {
    auto* self = static_cast<cMiniGameManager*>(manager);
    if (self == nullptr || kind != SYNCPOINT_TYPE_MINIGAMES_READY_FOR_PLAY) return;
    // One start per LevelReady, which registers the callback again.
    cSyncPointBroadcastEvent::UnregisterCallback(SYNC_POINT_TOKEN);
    cScene* scene = self->GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr) {
        SeedRand(0, ai->GetAIRandomizerSeed());
        SeedRand(4, ai->GetZombieRandomizerSeed());
        SeedRand(1, ai->GetRenderRandomizerSeed());
    }
    dbLog("RemovePendingSync - %s: %d\n", __FILE__, __LINE__);
    self->RemovePendingSync();
    const cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    cMinigameActionBroadcastEvent start;
    start.SetKind0(FindMiniGameOfLevel(arena != nullptr ? arena->GetChosenArenaLevel() : LEVEL_NONE));
    BroadcastMiniGameEvent(scene, start, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    self->mServices->EndMinigameDataTransfer();
    self->mServices->GoToScreen("GSWrapper");
    dbLog("MinigamesReadyForPlay - Calling DoStart, MinigameStartGame, and jumping to GSWrapper\n");
}

void cMiniGameManager::OnMinigamePlayerFreed() {
    if (cMiniGameInterface* game = Forwarded()) game->TimeUp();
}

void cMiniGameManager::OnMinigameEnded() {
    cMiniGameInterface* game = Forwarded();
    if (game == nullptr) return;
    game->Finish();
    GetCustomTestManager().OnMinigameFinished();
}

void cMiniGameManager::OnMinigameFinished() {
    if (cMiniGameInterface* game = Forwarded()) game->OnMidgame();
}

void cMiniGameManager::OnMiniGameIntro() {
    if (cMiniGameInterface* game = Forwarded()) game->StartIntro();
}

// ---- Handed on to the current minigame ----

int32_t cMiniGameManager::OnDispenserUsed(cGameActor* actor, const COORD3& position) {
    // The position travels as a word the minigame reads back; it outlives the call.
    if (cMiniGameInterface* game = Forwarded())
        game->OnDispenserUsed(actor, reinterpret_cast<tAIWord>(&position), 0, 0);
    const int32_t player = actor != nullptr && actor->IsPlayer() ? actor->GetPlayerIndex() : -1;
    return player >= 0 && player < cMiniGameInterface::NUM_PLAYERS ? player : 0;
}

void cMiniGameManager::OnAnimButtonPress(int32_t kind, const void* actor, const void* target) {
    (void)target;
    if (kind != MINIGAME_BUTTONS && kind != MINIGAME_MOOSEHEAD) return;
    ++mAnimButtonPresses;
    if (kind == MINIGAME_MOOSEHEAD) {
        if (auto* elkhorn = dynamic_cast<cMiniGameElkhorn*>(Forwarded()))
            elkhorn->OnButtonPressed(static_cast<cGameActor*>(const_cast<void*>(actor)));
        return;
    }
    auto* hatTrick = kind == MINIGAME_BUTTONS ? dynamic_cast<cMiniGameHatTrick*>(Forwarded()) : nullptr;
    if (hatTrick == nullptr || actor == nullptr) return;
    auto* presser = static_cast<cGameActor*>(const_cast<void*>(actor));
    hatTrick->OnButtonPressed(presser, hatTrick->NearerButton(presser->GetPosition()));
}

void cMiniGameManager::OnNotify14(tAIWord prop, tAIWord other) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropThrownEvent(prop, other);
}
void cMiniGameManager::OnNotify20(cGameActor* thrower, cProp* prop, cZombieInfo* zombie) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropStuckToZombie(thrower, prop, zombie);
}
void cMiniGameManager::OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropDetachedFromZombie(prop, zombie);
}
void cMiniGameManager::OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t hitType,
                                  float strength, tAIWord record) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropHitZombie(attacker, zombie, prop, hitType, strength, record);
}
void cMiniGameManager::OnNotify61(cGameActor* killer, cZombieInfo* other, cProp* prop, cZombieInfo* zombie,
                                  tAIWord record) {
    if (cMiniGameInterface* game = Forwarded()) game->OnZombieKilled(killer, other, prop, zombie, record);
}
void cMiniGameManager::OnPhoneInterruptA(cGameActor* actor, cZombieInfo* zombie, int32_t value) {
    if (cMiniGameInterface* game = Forwarded()) game->OnZombieGrappleStart(actor, zombie, value);
}
void cMiniGameManager::OnBulletHitProp(tAIWord surface, tAIWord bullet) {
    if (cMiniGameInterface* game = Forwarded()) game->OnBulletHitProp(surface, bullet);
}
void cMiniGameManager::OnPropThrown(tAIWord actor, tAIWord prop) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropThrown(actor, prop);
}
void cMiniGameManager::OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) {
    if (cMiniGameInterface* game = Forwarded())
        game->OnObjectsImpact(reinterpret_cast<tAIWord>(a), reinterpret_cast<tAIWord>(b),
                              reinterpret_cast<tAIWord>(contact));
}
void cMiniGameManager::OnPropHitActor(tAIWord first, tAIWord second, tAIWord contact) {
    if (cMiniGameInterface* game = Forwarded()) game->OnObjectsCollided(first, second, contact);
}
void cMiniGameManager::OnNotify109(tAIWord hit) { OnPropStruck(hit); }
void cMiniGameManager::OnNotify156(tAIWord zombie, tAIWord prop, tAIWord value, tAIWord point) {
    OnZombieTouchedProp(zombie, prop, value, point);
}
void cMiniGameManager::OnObjectsCollided(const cMiniGameInterface::tMinigameCollision& collision) {
    if (cMiniGameInterface* game = Forwarded()) game->OnObjectsCollided(collision);
}
void cMiniGameManager::OnCinematicStart(const cCinematic* cinematic) {
    if (cMiniGameInterface* game = Forwarded()) game->OnCinematicStart(cinematic);
}
void cMiniGameManager::OnPropCreated(tAIWord prop, tAIWord) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropCreated(prop);
}
void cMiniGameManager::OnNotify213(int32_t player) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPlayerLeaving(player);
}
void cMiniGameManager::OnNotify214(int32_t player) {
    if (cMiniGameInterface* game = Forwarded()) game->RemovePlayer(player);
}
void cMiniGameManager::OnNotify216(tAIWord reason) {
    if (cMiniGameInterface* game = Forwarded()) game->OnMultiToSinglePlayer(reason);
}
void cMiniGameManager::OnNotify217(cZombieInfo* zombie) {
    if (cMiniGameInterface* game = Forwarded()) game->OnZombieCreated(zombie);
}
void cMiniGameManager::OnActorUpdate(cGameActor* actor, tAIWord value) {
    if (cMiniGameInterface* game = Forwarded()) game->OnActorUpdate(actor, value);
}
void cMiniGameManager::OnActorStateReset(cGameActor* actor) {
    if (cMiniGameInterface* game = Forwarded()) game->OnActorStateReset(actor);
}
void cMiniGameManager::OnZombieSpawned(cZombieInfo* zombie) {
    if (cMiniGameInterface* game = Forwarded()) game->OnZombieSpawned(zombie);
}
void cMiniGameManager::OnZombieTouchedProp(tAIWord zombie, tAIWord prop, tAIWord value, tAIWord point) {
    if (cMiniGameInterface* game = Forwarded()) game->OnZombieTouchedProp(zombie, prop, value, point);
}
void cMiniGameManager::OnPropStruck(tAIWord record) {
    if (cMiniGameInterface* game = Forwarded()) game->OnPropStruck(record);
}
void cMiniGameManager::OnZombieTakingDamage(const cZombieTakingDamageBroadcastEvent& event) {
    if (cMiniGameInterface* game = Forwarded()) game->OnZombieTakingDamage(event);
}

bool cMiniGameManager::OnHit(tHitInfo& hit) {
    cMiniGameInterface* game = Forwarded();
    if (game == nullptr) return false;
    if (hit.mVictim != nullptr) hit.mDamage = 0.0f;
    return game->OnHit(hit);
}

// ---- Pending syncs ----

void cMiniGameManager::AddPendingSync() {
    dbLog("AddPendingSync - Num: %d, Time: %4.2f\n", mPendingSyncs, mPendingSyncTime);
    ++mPendingSyncs;
}

void cMiniGameManager::RemovePendingSync() {
    dbLog("RemovePendingSync - Num: %d, Time: %4.2f\n", mPendingSyncs, mPendingSyncTime);
    if (mPendingSyncs > 0) --mPendingSyncs;
    if (mPendingSyncs == 0) mPendingSyncTime = 0.0f;
}

// ---- The join state ----

bool cMiniGameManager::SerialiseJoinState(cSerializeStream* stream, uint32_t* position, uint32_t) {
    if (stream == nullptr || position == nullptr) return false;
    if (!stream->IsReading()) {
        const cMiniGameInterface* game = Forwarded();
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        uint8_t flag = missions != nullptr && IsFirstTutorialActive(*missions) && game != nullptr ? 1 : 0;
        if (!stream->SerializeBlock(*position, &flag, 1, 0)) return false;
        if (flag == 0) return true;
        uint32_t kind = JOIN_RECORD_KIND;
        float left = game->mTimeLimit - game->mClock;
        uint32_t time;
        std::memcpy(&time, &left, sizeof(time));
        if (!SerializeWord(*stream, *position, kind) || !SerializeWord(*stream, *position, time)) return false;
        for (int32_t score : game->mScores) {
            uint32_t word = static_cast<uint32_t>(score);
            if (!SerializeWord(*stream, *position, word)) return false;
        }
        return true;
    }
    uint8_t flag = 0;
    if (!stream->SerializeBlock(*position, &flag, 1, 0)) return false;
    if (flag == 0) return true;
    uint8_t bytes[JOIN_RECORD_SIZE];
    if (!stream->SerializeBlock(*position, bytes, JOIN_RECORD_SIZE, 0)) return false;
    return ReadJoinState(bytes, JOIN_RECORD_SIZE);
}

bool cMiniGameManager::ReadJoinState(const uint8_t* bytes, int32_t length) {
    if (bytes == nullptr || length < static_cast<int32_t>(JOIN_RECORD_SIZE)) {
        dbLog("cMiniGameManager: a join state of %d bytes is too short, refused\n", length);
        return false;
    }
    const auto word = [bytes](int32_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    cLawnmowerBroadcastEvent record;
    record.mType = static_cast<int32_t>(word(0));
    const uint32_t time = word(4);
    std::memcpy(&record.mTimeRemain, &time, sizeof(time));
    bool valid = record.mType == JOIN_RECORD_KIND && std::isfinite(record.mTimeRemain) && record.mTimeRemain >= 0.0f &&
                 record.mTimeRemain <= BIKE_TUTORIAL_MAX_TIME;
    for (int32_t i = 0; i < cLawnmowerBroadcastEvent::NUM_SCORES; ++i) {
        record.mPlayerScore[i] = static_cast<int32_t>(word(8 + 4 * i));
        valid = valid && record.mPlayerScore[i] >= 0;
    }
    if (!valid) {
        dbLog("cMiniGameManager: a join state out of range (kind %d), refused\n", record.mType);
        return false;
    }
    BroadcastMiniGameEvent(GetScene(), record, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    return true;
}
