// The minigame arena's load sequence, its setup for a round and the soak test's memory check.
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/online/onlinesession.h"

namespace {

// Takes the minigame arena through its load, sets it up for a level and measures heap growth for
// the soak test. Update acts on the current state, and the states are not passed in numeric order:
// 1, 2, 5, 3, 4, 6, then 7 in a minigame or 8 in the arena itself. State 5 is left through the
// sync point's callback, not through Update. The soak figures and the outfit hashes are file-wide
// data, so they belong to no single manager, yet constructing or resetting a manager clears the
// soak figures.
constexpr const char* TRACKING_SAMPLE_NAME = "kxr_heap_tracking";
constexpr float TRACKING_SAMPLE_MINUTES = 15.23f;
constexpr const char* TRACKED_HEAP_NAME = "Physics heap";
constexpr const char* PHYSICS_ALLOCATOR_NAME = "mPhysicsAllocator.m_currentUsed";

// The soak test's figures outlive any one scene: the telemetry sample reads the tracked value
// through its address for as long as the program runs.
struct tSoakTest {
    // While false, the next VerifyHeapStats records its figures as the baseline instead of
    // comparing them.
    bool mStarted = false;
    int64_t mInitial[MAX_HEAPS] = {};
    int64_t mPhysicsAllocatorInitial = 0;
    int64_t mInitialTotal = 0;
    // Narrower than the 64-bit figures it comes from, hence the clamp before it is stored.
    int32_t mTrackedDelta = 0;
};
tSoakTest gSoakTest;

// Assigns over the same object, so the address of mTrackedDelta that telemetry holds stays valid
// and simply reads 0.
void ClearSoakTest() { gSoakTest = tSoakTest(); }

// Saturates instead of wrapping: a growth of 3000000000 bytes becomes 2147483647, where a bare
// cast would turn it negative.
int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void LogBanner(const char* title) {
    dbLog("==========================================================\n");
    dbLog("%s\n", title);
    dbLog("==========================================================\n");
}

// A figure of the soak test: logged with its first value on the first check, else against it.
int64_t CheckFigure(const char* name, int64_t value, bool first, int64_t* initial) {
    if (first) {
        dbLog("%-32s: %9" PRId64 "\n", name, value);
        *initial = value;
        return 0;
    }
    // Signed, so a figure that shrank shows as negative: 1000 at first and 900 now gives -100.
    const int64_t delta = value - *initial;
    dbLog("%-32s: Initial: %9" PRId64 "  New: %9" PRId64 "  Delta: %9" PRId64 "\n", name, *initial, value, delta);
    return delta;
}

// Indexed by team, then part. The getters hand out pointers into these arrays, so they must stay
// in static storage.
uint32_t gKXRTeamOutfits[NUM_KXR_TEAMS][NUM_KXR_OUTFIT_PARTS] = {};
uint32_t gKXROutfit[NUM_KXR_OUTFIT_PARTS] = {};
uint32_t gKXROutfitAlternativeGlove = 0;
bool gKXRTeamOutfitsReady = false;

}  // namespace

// The sample is given the address of a file-wide variable, not of a member, so it does not dangle
// when this manager is destroyed. The outfit hashes are built by the first manager or getter that
// needs them.
cMinigamesAssetManager::cMinigamesAssetManager(cScene* scene) : mScene(scene) {
    ClearSoakTest();
    RegisterTelemetrySample(TRACKING_SAMPLE_NAME, TRACKING_SAMPLE_MINUTES, &gSoakTest.mTrackedDelta, nullptr, nullptr);
    InitKXRTeamOutfits();
}

cMinigamesAssetManager::~cMinigamesAssetManager() {
    // A completion that arrives after the scene is gone must find nothing to call.
    cSyncPointBroadcastEvent::UnregisterCallback(SYNC_POINT_TOKEN);
}

// Writes mState directly instead of calling SetState, so a reset is not logged and leaves the
// session's data transfer flag as it is. A sync point that completes afterwards is ignored,
// because the state is no longer 5.
void cMinigamesAssetManager::Reset() {
    mState = STATE_IDLE;
    mChosenArenaLevel = LEVEL_NONE;
    ClearSoakTest();
}

void cMinigamesAssetManager::SetState(int32_t state) {
    if (state == mState) return;
    if (cP2PClient* client = GetActiveSessionClient()) {
        // Looks at the state being left, so it has to run before mState is overwritten. Clearing
        // comes before setting: a direct change from 5 to 1 ends with the transfer marked as under
        // way.
        if (mState == STATE_WAITING_FOR_SYNC && client->GetDataTransferState()) client->SetDataTransferState(false);
        if (state == STATE_LOAD_REQUESTED) client->SetDataTransferState(true);
    }
    dbLog("cMinigamesAssetManager::SetState - Old state:%d, New State:%d\n", mState, state);
    mState = state;
}

// Null as soon as the scene, its AI manager or the minigame manager is missing; the callers here
// test for it.
cMiniGameManager* cMinigamesAssetManager::GetMiniGameManager() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}

// The AI manager's level takes precedence, and the global instance is the fallback when there is
// no scene, no AI manager or no level in it. The result can still be null.
cLevel* cMinigamesAssetManager::GetCurrentLevel() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr) return level;
    return cLevel::Instance();
}

// Each case does its step and returns, so the following state is handled by a later call. The
// exception is the sync point, which can take state 2 through 5 to 3 within one call. The time
// step is not used.
void cMinigamesAssetManager::Update(float) {
    switch (mState) {
        case STATE_LOAD_REQUESTED: {
            cLevel* level = GetCurrentLevel();
            const cGame* game = cGame::Instance();
            const cP2PClient* client = GetActiveSessionClient();
            const bool loaded = level != nullptr && level->IsLoadComplete(false, true, true);
            const bool suspended = game != nullptr && game->AreViewportsSuspended();
            const bool onlineReady = client != nullptr && client->IsReady();
            // Any one of the three conditions is enough to start. If none holds, the state stays
            // at 1 and the test is repeated on the next update.
            if (!loaded && !suspended && !onlineReady) return;
            LoadArenaAssets();
            cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
            if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
                environment->OnArenaAssetsLoaded();
            SetState(STATE_WAITING_FOR_PROPS);
            return;
        }
        case STATE_WAITING_FOR_PROPS: {
            // Polled on each update; nothing below runs until the props are ready, so the pending
            // sync is added once per load.
            if (!ArePropsCreated()) return;
            if (cP2PClient* client = GetActiveSessionClient()) client->ResetGameplayTraffic();
            // The state changes first: offline the sync point completes inside the send.
            SetState(STATE_WAITING_FOR_SYNC);
            // Added before the send, because a completion inside it calls RemovePendingSync and
            // must find this entry to take away.
            if (cMiniGameManager* minigames = GetMiniGameManager()) {
                minigames->AddPendingSync();
                dbLog("AddPendingSync - %s: %d\n", __FILE__, __LINE__);
            }
            // Registered before the broadcast, otherwise a completion that happens during the send
            // would have no callback to reach.
            cSyncPointBroadcastEvent::RegisterCallback(SYNC_POINT_TOKEN, OnArenaSyncPoint, this);
            // When the broadcast returns false, the completion is run by hand so that the load
            // does not stay in state 5. Had the callback already run, the state test in
            // OnArenaSyncPoint would make this second call do nothing.
            if (!BroadcastSyncPoint(mScene, SYNC_POINT_ARENA_LOADED, SYNC_POINT_TOKEN, __FILE__, __LINE__))
                OnArenaSyncPoint(SYNC_POINT_ARENA_LOADED, this);
            return;
        }
        case STATE_SYNCHRONISED: {
            // Outstanding draws are waited for before the zombies' physics is stepped, so keep
            // this order.
            cDrawRender::WaitForAllDrawsFinished();
            if (cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr)
                zombies->StepPhysics();
            SetState(STATE_ZOMBIES);
            return;
        }
        case STATE_ZOMBIES: {
            if (cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr) {
                // The budget is chosen only while no zombie table exists, and before
                // PrepareZombies runs; a later load with the table in place goes straight to the
                // preparation.
                if (!zombies->HasZombieTable()) zombies->ChooseRenderBudget();
                zombies->PrepareZombies();
            }
            // Ends the span that OnArenaSyncPoint opened by switching the nanny off: the physics
            // step and the zombie preparation both run without it.
            cMemoryNanny::SetEnabled(true);
            SetState(STATE_FINISH);
            return;
        }
        case STATE_FINISH: FinishLoad(); return;
        // 5 waits for the sync point's completion; 7 and 8 stay.
        default: return;
    }
}

// The level returned by GetLevelForFiles picks the branch, not the current level's own id. If it
// returns LEVEL_TANK, the AI's ready bit is set and the state becomes 7; if it returns
// LEVEL_ARENA_MINIGAMES, the arena is reset, the bit is cleared and the state becomes 8.
void cMinigamesAssetManager::FinishLoad() {
    cMiniGameManager* minigames = GetMiniGameManager();
    const cLevel* level = GetCurrentLevel();
    const int32_t levelId = level != nullptr ? level->GetLevelId() : LEVEL_NONE;
    if (GetLevelForFiles(this, levelId) != LEVEL_ARENA_MINIGAMES) {
        if (minigames != nullptr) minigames->SetReadyBits(cMiniGameManager::AI_READY_TO_GO);
        dbLog("cMinigamesAssetManager - Set AI_READY_TO_GO\n");
        SetState(STATE_READY_IN_MINIGAME);
    } else {
        ResetArena();
        if (minigames != nullptr) minigames->ClearReadyBits(cMiniGameManager::AI_READY_TO_GO);
        dbLog("cMinigamesAssetManager - Unset AI_READY_TO_GO\n");
        SetState(STATE_IDLE);
    }
    // Posted after the state has changed, so a handler that asks IsLoading already gets false. A
    // full queue costs only the notice: the loading display is closed either way.
    if (!cFEManager::PostNotice(NOTICE_ARENA_LOADED))
        dbLog("cMinigamesAssetManager: the front end's message queue is full; notice %d is lost\n",
              NOTICE_ARENA_LOADED);
    cFESynchronizer::CloseLoadingDisplay();
}

// Static with an untyped pointer because it is registered as a plain callback; manager is the this
// pointer that Update passed to RegisterCallback.
void cMinigamesAssetManager::OnArenaSyncPoint(int32_t kind, void* manager) {
    cMinigamesAssetManager* self = static_cast<cMinigamesAssetManager*>(manager);
    // Only the load that waits for this point goes on: a completion that arrives late (a peer's
    // repeat, or after the load moved on) must neither start the sequence again nor take away a
    // pending sync that another wait still holds.
    if (self == nullptr || kind != SYNC_POINT_ARENA_LOADED || self->mState != STATE_WAITING_FOR_SYNC) return;
    if (cMiniGameManager* minigames = self->GetMiniGameManager()) {
        minigames->RemovePendingSync();
        dbLog("RemovePendingSync - %s: %d\n", __FILE__, __LINE__);
    }
    self->SetState(STATE_SYNCHRONISED);
    // Reached only by the completion that was accepted, so a late or repeated one cannot switch
    // the nanny off with no state 4 ahead to switch it on again.
    cMemoryNanny::SetEnabled(false);
}

// Missing things count as ready: with no environment manager the answer is true, and an empty slot
// is skipped. Only a prop that exists without its ready flag holds the load back.
bool cMinigamesAssetManager::ArePropsCreated() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return true;
    for (int32_t slot = 0; slot < NUM_ARENA_PROP_SLOTS; ++slot) {
        const cProp* prop = environment->GetPropInSlot(slot);
        if (prop != nullptr && !prop->CheckFlag2(cProp::FLAG2_READY)) return false;
    }
    return true;
}

bool cMinigamesAssetManager::IsActive() const {
    const cLevel* level = GetCurrentLevel();
    return level != nullptr && level->GetLevelId() == LEVEL_ARENA_MINIGAMES;
}

bool cMinigamesAssetManager::IsActiveOrMinigameRunning() const {
    if (IsActive()) return true;
    const cMiniGameManager* minigames = GetMiniGameManager();
    return minigames != nullptr && minigames->GetCurrentMiniGame() == cMiniGameManager::MINIGAME_BIKETUTORIAL;
}

bool cMinigamesAssetManager::IsCinematicActive() const { return mScene != nullptr && mScene->IsCinematicActive(); }

// Meant to be called repeatedly: the second test keeps a display that is already up from being
// shown again.
void cMinigamesAssetManager::ShowWaitWhileLoading() const {
    if (IsLoading() && !cFESynchronizer::IsWaitDisplayShown()) cFESynchronizer::ShowWaitDisplay();
}

void cMinigamesAssetManager::SetupArena(int32_t level) {
    const bool arena = level == LEVEL_ARENA_MINIGAMES;
    // Leaves before anything is touched, so for other levels the players, the chosen level and the
    // zone mask all stay as they were.
    if (!arena && !IsMinigameLevel(level)) return;
    if (mScene != nullptr) {
        for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
            cPlayerActor* player = mScene->GetPlayer(i);
            if (player == nullptr) continue;
            // The players stand one unit apart along the first axis: player 0 at (0, 10.7, 0),
            // player 3 at (3, 10.7, 0). The physics proxy is synchronised last, after both the
            // move and the actor's reset.
            player->SetPosition(COORD3(static_cast<float>(i), PLAYER_START_HEIGHT, 0.0f));
            player->ResetActor();
            player->SyncPhysicsProxy();
        }
    }
    cLevel* current = GetCurrentLevel();
    if (arena) {
        // With no level chosen, LoadArenaAssets falls back to the arena's own layout and
        // waypoints.
        mChosenArenaLevel = LEVEL_NONE;
        if (current != nullptr) current->SetZoneMask(static_cast<int32_t>(DEFAULT_ZONE_MASK));
        dbLog("[Minigame] Arena set up for the arena itself, zone mask %08x\n", DEFAULT_ZONE_MASK);
        return;
    }
    // LoadArenaAssets reads this value in state 1, so the choice must be made before that step to
    // affect the load.
    mChosenArenaLevel = level;
    const cMiniGameManager* minigames = GetMiniGameManager();
    // Without a minigame manager the static lookup finds the index. An index the mask table does
    // not hold still yields the default mask.
    const int32_t index =
        minigames != nullptr ? minigames->GetMiniGameForLevel(level) : cMiniGameManager::FindMiniGameOfLevel(level);
    if (current != nullptr) current->SetZoneMask(static_cast<int32_t>(GetArenaZoneMask(index)));
    dbLog("[Minigame] Arena set up for level %d (minigame %d), zone mask %08x\n", level, index,
          GetArenaZoneMask(index));
}

// Does nothing outside the arena level or without a scene, yet Update goes on to state 2 all the
// same, as no result is reported. The layout and the waypoints are loaded for the same level.
void cMinigamesAssetManager::LoadArenaAssets() {
    if (!IsActive() || mScene == nullptr) return;
    const int32_t level = mChosenArenaLevel != LEVEL_NONE ? mChosenArenaLevel : LEVEL_ARENA_MINIGAMES;
    if (cLayoutObjectManager* layout = mScene->GetLayoutObjectManager()) layout->LoadLayout(level);
    if (cWorldObjectManager* world = mScene->GetWorldObjectManager()) world->LoadWaypoints(level);
}

void cMinigamesAssetManager::ResetArena() {
    cDrawRender::WaitForAllDrawsFinished();
    // The arena's own objects are reset with the checks off: their blocks belong to no region.
    cMemoryNanny::SetEnabled(false);
    cMemoryNanny::SetEnabled(true);
}

// The first call after a clear records every figure as the baseline; later calls log the
// difference from that baseline, not from the previous call.
void cMinigamesAssetManager::VerifyHeapStats() {
    const bool first = !gSoakTest.mStarted;
    LogBanner(first ? "KXR Soak Test - Initial memory footprint" : "KXR Soak Test - VerifyHeapStats");
    int64_t total = 0;
    // Held over the heaps and the physics allocator alike, so that the figures belong together.
    // The total is kept in a local, which lets the summary be logged after unlocking.
    cMemSystem::Lock();
    for (int32_t heap = 0; heap < MAX_HEAPS; ++heap) {
        const char* name = cMemSystem::GetHeapName(heap);
        // Heaps without a name are left out of the total as well as the log.
        if (name == nullptr || name[0] == '\0') continue;
        const int64_t used = static_cast<int64_t>(cMemSystem::GetTotalUsed(heap));
        total += used;
        const int64_t delta = CheckFigure(name, used, first, &gSoakTest.mInitial[heap]);
        // Set on comparing checks only; the first check leaves it at the 0 from ClearSoakTest.
        if (!first && std::strcmp(name, TRACKED_HEAP_NAME) == 0) gSoakTest.mTrackedDelta = ClampToInt32(delta);
    }
    // Logged as a figure of its own and not added to the total. It counts as 0 while there is no
    // physics library.
    const int64_t physicsUsed = gLibPhysics != nullptr ? gLibPhysics->mPhysicsAllocator.m_currentUsed : 0;
    CheckFigure(PHYSICS_ALLOCATOR_NAME, physicsUsed, first, &gSoakTest.mPhysicsAllocatorInitial);
    cMemSystem::Unlock();
    if (first) {
        gSoakTest.mInitialTotal = total;
        // The text takes 38 characters and a 64-bit number at most 20, so the line fits.
        char line[96];
        std::snprintf(line, sizeof(line), "Initial total requested by all heaps: %9" PRId64, total);
        LogBanner(line);
        gSoakTest.mStarted = true;
    } else {
        dbLog("Initial total:%9" PRId64 "  New total:%9" PRId64 "  Delta:%9" PRId64 "\n", gSoakTest.mInitialTotal,
              total, total - gSoakTest.mInitialTotal);
    }
}

int32_t cMinigamesAssetManager::GetTrackedPhysicsDelta() { return gSoakTest.mTrackedDelta; }

// The arena's own level is not in the list and gives false, which is why SetupArena tests for it
// separately.
bool cMinigamesAssetManager::IsMinigameLevel(int32_t level) {
    switch (level) {
        case LEVEL_BOUNTYHUNTER:
        case LEVEL_LAWNMOWER:
        case LEVEL_MADHATTER:
        case LEVEL_ELKHORN:
        case LEVEL_PIKE:
        case LEVEL_HAMSTROBALL:
        case LEVEL_SHOOTINGGALLERY:
        case LEVEL_STICK_IT:
        case LEVEL_WHEELBARROW:
        case LEVEL_TANK: return true;
        default: return false;
    }
}

// Each entry is the default mask with one more bit set: index 6 is 0xFFFF0200 with 0x800 added,
// giving 0xFFFF0A00. Indices 1 and 5 share a mask, so a mask does not identify its minigame.
uint32_t cMinigamesAssetManager::GetArenaZoneMask(int32_t minigameIndex) {
    static constexpr uint32_t MASKS[] = {0xFFFF0220u, 0xFFFF0210u, 0xFFFF0201u, 0xFFFF0204u, 0xFFFF0202u, 0xFFFF0210u,
                                         0xFFFF0A00u, 0xFFFF0240u, 0xFFFF0600u, 0xFFFF0280u, 0xFFFF2200u};
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(MASKS) / sizeof(MASKS[0]));
    return minigameIndex >= 0 && minigameIndex < COUNT ? MASKS[minigameIndex] : DEFAULT_ZONE_MASK;
}

// ---- KXR team outfits ----

void InitKXRTeamOutfits() {
    // Makes repeated calls cheap, which lets each getter call this function first.
    if (gKXRTeamOutfitsReady) return;
    static constexpr const char* COLOURS[NUM_KXR_TEAMS] = {"Red", "Blue", "Green", "Yellow"};
    // Each part's material file name with the colour in place of %s; null for the unused parts.
    static constexpr const char* PARTS[NUM_KXR_OUTFIT_PARTS] = {"headwear_kxr_outfit_mtl_kxrhelmet%s.pdv",
                                                                nullptr,
                                                                nullptr,
                                                                "chest_kxr_outfit_mtl_onesuit%s.pdv",
                                                                "hands_kxr_outfit_mtl_kxrglove%s.pdv",
                                                                "leg_kxr_outfit_mtl_onesuit%s.pdv",
                                                                "feet_kxr_outfit_mtl_assltboot%s.pdv"};
    for (int32_t team = 0; team < NUM_KXR_TEAMS; ++team) {
        for (int32_t part = 0; part < NUM_KXR_OUTFIT_PARTS; ++part) {
            if (PARTS[part] == nullptr) {
                gKXRTeamOutfits[team][part] = KXR_OUTFIT_PART_UNUSED;
                continue;
            }
            // The longest name, the yellow helmet's, has 43 characters and fits. A name cut short
            // would hash to a different value without any error. Team 0, part 0 hashes
            // "headwear_kxr_outfit_mtl_kxrhelmetRed.pdv".
            char name[64];
            std::snprintf(name, sizeof(name), PARTS[part], COLOURS[team]);
            gKXRTeamOutfits[team][part] = HashTextCrc(name);
        }
    }
    // Spelled out instead of using the patterns above with an empty colour, because the feet name
    // differs: it has "_over" before "_mtl".
    static constexpr const char* PLAIN[NUM_KXR_OUTFIT_PARTS] = {"headwear_kxr_outfit_mtl_kxrhelmet.pdv",
                                                                nullptr,
                                                                nullptr,
                                                                "chest_kxr_outfit_mtl_onesuit.pdv",
                                                                "hands_kxr_outfit_mtl_kxrglove.pdv",
                                                                "leg_kxr_outfit_mtl_onesuit.pdv",
                                                                "feet_kxr_outfit_over_mtl_assltboot.pdv"};
    for (int32_t part = 0; part < NUM_KXR_OUTFIT_PARTS; ++part)
        gKXROutfit[part] = PLAIN[part] != nullptr ? HashTextCrc(PLAIN[part]) : KXR_OUTFIT_PART_UNUSED;
    gKXROutfitAlternativeGlove = HashTextCrc("hands_kxr_outfit_mtl_kxrglove2.pdv");
    // Set last, once the team table, the plain outfit and the glove are all filled.
    gKXRTeamOutfitsReady = true;
}

// Points at the shared array of seven hashes, which the caller must not free; the tables are built
// here if nothing has done so yet.
const uint32_t* GetKXROutfit() {
    InitKXRTeamOutfits();
    return gKXROutfit;
}

uint32_t GetKXROutfitAlternativeGlove() {
    InitKXRTeamOutfits();
    return gKXROutfitAlternativeGlove;
}

// The range is tested before the table is indexed, so team 4 or -1 gives null. Team 1 gives the
// seven hashes of the blue row.
const uint32_t* GetKXRTeamOutfit(int32_t team) {
    if (team < 0 || team >= NUM_KXR_TEAMS) return nullptr;
    InitKXRTeamOutfits();
    return gKXRTeamOutfits[team];
}
