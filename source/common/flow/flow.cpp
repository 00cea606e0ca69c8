// The eight flows and the flows' part of the game start-up.
#include "source/common/flow/flow.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/audiolib/common/audioengine.h"
#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/gameservices/levelservices.h"
#include "source/common/ai/gameservices/zombiemeter.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zoneunloader.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animchoosers.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/animation/events/feedbackevents.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/online/onlinesession.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/runreach.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/assets/levelnames.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

cFlow* cFlow::mInstance = nullptr;

void cStateRunner::Run(float seconds) {
    while (mRequested != mCurrent) {
        if (mCurrent) mCurrent->OnExit();
        mCurrent = mRequested;
        if (mCurrent) mCurrent->OnEnter();
    }
    if (mCurrent) mCurrent->OnUpdate(seconds);
}

namespace {

cFlow& Flow() { return *cFlow::Instance(); }

// The game scene's level loads and gives back its assets through the asset manager.
cZombieManager* GameZombies() {
    cScene* scene = cGame::Instance() != nullptr ? cGame::Instance()->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetZombieManager() : nullptr;
}

void ConnectLevelToAssets(cScene* scene) {
    cAIManager* ai = scene->GetAIManager();
    cLevel* level = ai ? ai->GetLevel() : nullptr;
    if (level == nullptr) return;
    tLevelServices services = level->GetServices();
    services.mContext = level;
    services.mLoadLevelAssets = [](void* context, int32_t levelId) {
        cAssetManager* assets = cAssetManager::Instance();
        if (assets == nullptr) return;
        const cLevel* self = static_cast<const cLevel*>(context);
        tLevelAssetOptions options;
        const int32_t heap = self->GetHeapIndex(cLevel::HEAP_STREAMING_WORLD);
        options.mHeap = heap > 0 ? heap : 0;
        options.mOutdoor = (GetLevelFlags(levelId) & LEVEL_FLAG_SKY_MASK) == LEVEL_SKY_SKYBOX;
        options.mHasCrowd = cLevel::HasSpriteCrowd(levelId);
        assets->LoadLevelAssets(levelId, options);
    };
    services.mReleaseLevelAssets = [](void*) {
        if (cAssetManager* assets = cAssetManager::Instance()) assets->ReleaseLevelAssets();
        if (cZombieManager* zombies = GameZombies()) zombies->UnloadLevel();
    };
    // The game scene's zombies: their classes and pools load with the level and the level's renderer
    // starts reading its sets, which the load waits for; the array is allocated once the level is set up.
    services.mLoadZombieAssets = [](void*, int32_t) {
        cZombieManager* zombies = GameZombies();
        if (zombies == nullptr) return;
        zombies->LoadLevel();
        // A level read at once (the pinned frame's) reads its sets at once too, so that its frames
        // do not wait on the reads' timing.
        zombies->CreateRenderer(nullptr, !cLevel::StartupSettings().mLoadAtOnce);
    };
    services.mIsZombieSetLoaded = [](void*, int32_t) {
        cZombieManager* zombies = GameZombies();
        return zombies == nullptr || (zombies->LoadWantedSets() && zombies->IsZombieSetLoaded());
    };
    services.mFinishZombieLevelSetup = [](void*) {
        cZombieManager* zombies = GameZombies();
        if (zombies == nullptr) return;
        zombies->AllocateZombies();
        // The level's zombies come from its missions' spawns, made once the zombie array is there.
        cScene* scene = cGame::Instance() != nullptr ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        if (missions == nullptr || zombies->GetZombieCapacity() == 0) return;
        missions->RunStartZombieSpawns(scene);
    };
    services.mCompleteZombieLevelStart = [](void*) {
        if (cZombieManager* zombies = GameZombies()) zombies->CompleteLevelStart();
    };
    // The level's prop audio heap is the props' bank's heap while the level holds it (-1 takes it back).
    services.mSetAudioHeap = [](void*, int32_t slot, int32_t heap) { cAudioManager::Instance().SetBankHeap(slot, heap); };
    services.mResetAssetMember = [](void*) {
        if (cAssetManager* assets = cAssetManager::Instance()) assets->ResetEntryLoaders();
    };
    // The minigame the arena shows and its zones, from the game scene's minigames asset manager.
    services.mGetCurrentMinigameLevel = [](void*) {
        const cScene* scene = cGame::Instance() != nullptr ? cGame::Instance()->GetGameScene() : nullptr;
        const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
        return minigames != nullptr ? minigames->GetChosenArenaLevel() : static_cast<int32_t>(LEVEL_NONE);
    };
    services.mGetMinigameZoneMask = [](void* context) {
        const int32_t level = static_cast<cLevel*>(context)->GetServices().mGetCurrentMinigameLevel(context);
        const int32_t minigame = cMiniGameManager::FindMiniGameOfLevel(level);
        return static_cast<int32_t>(cMinigamesAssetManager::GetArenaZoneMask(minigame));
    };
    // The navigation mesh is the game scene's NPC AI's: loaded from the file the level names.
    services.mHasNavMesh = [](void* context) {
        const cScene* scene = static_cast<cLevel*>(context)->GetScene();
        const cAIManager* manager = scene != nullptr ? scene->GetAIManager() : nullptr;
        return manager != nullptr && manager->GetMember(AI_MEMBER_NPC_AI) != nullptr;
    };
    services.mLoadNavMesh = [](void* context, const char* path) {
        const cScene* scene = static_cast<cLevel*>(context)->GetScene();
        const cAIManager* manager = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cAIInterface* npcAI = manager != nullptr ? manager->GetMember(AI_MEMBER_NPC_AI) : nullptr)
            static_cast<cNPCAI*>(npcAI)->LoadNavMesh(path);
    };
    // Its placements, preloaded props and prop pool, from the environment manager.
    AnswerLevelPropServices(services);
    level->SetServices(services);
}

// The state graph every character plays from, then the screen layouts of the views; the main view
// takes the layout that fits the display.
void LoadStateGraphs() {
    cAnimationManager* animation = cAnimationManager::Instance();
    if (animation == nullptr) return;
    animation->LoadStateGraph(cAnimationManager::STATE_GRAPH_FILE);
    animation->LoadObjectFile(cAnimationManager::VIEWPORT_FILE);
    cGame* game = cGame::Instance();
    cRenderView* main = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    if (main == nullptr) return;
    const char* layout = GetMainViewLayoutName(false);
    if (main->SetViewportLayout(layout)) {
        dbLog("[FLOW] Main view layout: %s\n", layout);
    } else {
        dbLog("[FLOW] No viewport shape is named %s; the main view keeps its layout\n", layout);
    }
}

class cStartupFlow : public cFlowState {
public:
    void OnEnter() override {
        mStep = 1;
        mSeconds = 0.0f;
        LoadStateGraphs();
        if (gConfig.enable_prolog_experience) dbAssert(false && "you cannot run Prologue from the main branch");
        if (cGame* game = cGame::Instance(); game != nullptr && game->GetTopLevelObject(0) == nullptr)
            game->SetObject(new (MAP_MISC, 0, MEM_PERM) cFrontEndScene);
        Flow().SetFrontEndState(1);
    }
    void OnUpdate(float seconds) override {
        mSeconds += seconds;
        switch (mStep) {
            case 1:
            case 2: ++mStep; break;
            case 3:
                mMark = mSeconds;
                Flow().Perform(Flow().GetServices().mLoadGlobalAssets);
                mStep = 4;
                break;
            case 4:
                if (const bool ready = Flow().Ask(Flow().GetServices().mIsAudioGlobalLoadDone);
                    ready || mSeconds - mMark > cFlow::STARTUP_WAIT_SECONDS) {
                    dbLog("Flow: the cameras load after the audio wait (%s)\n", ready ? "audio ready" : "timed out");
                    mStep = 5;
                    Flow().Perform(Flow().GetServices().mLoadCameras);
                }
                break;
            case 5:
                if (gConfig.skip_movie || mSeconds - mMark > cFlow::STARTUP_WAIT_SECONDS) {
                    mStep = 0;
                    Flow().SetFlow(cFlow::FLOW_LEGAL_SCREEN);
                }
                break;
            default: break;
        }
    }
    void OnExit() override { dbLog("[FLOW] Load time of cStartUpFlow: %.2f s\n", double(mSeconds)); }

private:
    int32_t mStep = 0;
    float mSeconds = 0.0f;
    float mMark = 0.0f;
};

class cLegalScreenFlow : public cFlowState {
public:
    void OnEnter() override {
        for (int32_t region = 0; region < 64; ++region) {
            const char* name = cMemoryNanny::GetRegionName(region);
            if (name != nullptr && std::strcmp(name, "Back End") == 0) {
                cMemoryNanny::EnterGlobalRegion(region);
                break;
            }
        }
        Flow().LoadFrontEndPack("startup");
        Flow().SetFrontEndState(2);
        Flow().StartIntroScreen();
    }
    void OnExit() override { Flow().SetFrontEndState(6); }
};

class cLoadFEFlow : public cFlowState {
public:
    void OnEnter() override {
        dbLog("[FLOW] Entering LoadFEFlow\n");
        mStep = 0;
        Flow().SetStartLevel(ChooseMainMenuLevel());
        if (GamestateMan* manager = Flow().GetGameStateManager()) manager->ClearProgressSnapshot();
    }
    void OnUpdate(float) override {
        switch (mStep) {
            case 0:
                if (!Flow().Ask(Flow().GetServices().mIsAsyncLoadIdle)) return;
                Flow().SetFrontEndState(6);
                Flow().LoadFrontEndPack(gConfig.enable_prolog_experience ? "mainmenup" : "mainmenu");
                mStep = 1;
                break;
            case 1:
                if (!Flow().Ask(Flow().GetServices().mIsAsyncLoadIdle)) return;
                mStep = 2;
                if (cGame* game = cGame::Instance(); game != nullptr && game->GetGameScene() != nullptr)
                    game->GetGameScene()->Reset();
                else
                    CreateGameScene();
                // Into the front end: the AV manager puts the main view on the main-menu camera.
                if (cGame* game = cGame::Instance(); game != nullptr && game->GetGameScene() != nullptr)
                    if (cAIManager* ai = game->GetGameScene()->GetAIManager()) ai->OnNotify220();
                break;
            case 2:
                if (Flow().Ask(Flow().GetServices().mIsLevelLoaded)) Flow().SetFlow(cFlow::FLOW_FE);
                break;
            default: break;
        }
    }
    void OnExit() override { dbLog("[FLOW] Exiting LoadFEFlow\n"); }

private:
    int32_t mStep = 0;
};

class cFEFlow : public cFlowState {
public:
    void OnEnter() override {
        dbLog("[FLOW] Entering FEFlow\n");
        if (cGameData* data = cGameData::Instance()) data->GetGameModeManager()->GetCurrentGameMode()->mFlag = 1;
        Flow().SetFrontEndState(gConfig.scriptfe ? 5 : 4);
        if (!gConfig.disable_mainmenu_scene) PlayTitleCinematic();
    }
    void OnExit() override {
        dbLog("[FLOW] Exiting FEFlow\n");
        if (!gConfig.disable_mainmenu_scene) {
            cCinematicManager* cinematics = SceneCinematics();
            if (cinematics != nullptr) cinematics->StopCinematic();
            // The restore's steps follow one another at once offline (the sync point returns as it is
            // sent); a respawn still missing after a few steps is not waited for on the main thread: the
            // cinematic is left to end with the scene.
            bool finished = false;
            for (int32_t step = 0; step < 4 && !finished; ++step)
                finished = Flow().Ask(Flow().GetServices().mCanCinematicFinish);
            if (!finished)
                dbLog("[FLOW] The title-screen cinematic is not finished; it ends with the scene\n");
            else if (cinematics != nullptr) {
                cinematics->RestoreWorld();
                cinematics->NotifyCinematicEnd();
            }
        }
        Flow().SetFrontEndState(6);
        cGame* game = cGame::Instance();
        if (cScene* scene = game != nullptr ? game->GetGameScene() : nullptr) scene->ShutdownLevelManagers();
    }

private:
    static cCinematicManager* SceneCinematics() {
        cGame* game = cGame::Instance();
        cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
        return scene != nullptr ? scene->GetCinematicManager() : nullptr;
    }
    // The main menu's scene: the title cinematic, played on this machine only.
    static void PlayTitleCinematic() {
        cGame* game = cGame::Instance();
        cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        if (broadcasts == nullptr) return;
        cPlayCinematicBroadcastEvent play(scene->GetLocalUserPlayer(), TITLE_CINEMATIC, false);
        play.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(play, __FILE__, __LINE__);
    }
    static constexpr const char* TITLE_CINEMATIC = "001_z_approach";
};

cScene* GameScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

class cFEToGameFlow : public cFlowState {
public:
    void OnEnter() override {
        GetCustomTestManager().StartLoadTiming();
        mStep = 0;
    }
    void OnUpdate(float) override {
        switch (mStep) {
            case 0:
                mStep = 1;
                // Play is seen from behind the hero: the director leaves the menu's fixed camera.
                if (cScene* scene = GameScene(); scene != nullptr && scene->GetCameraDirector() != nullptr) {
                    // Its gameplay mode is the one whose camera is the over-shoulder camera; the mode
                    // is entered at once, so that the first frame of play is already seen through it.
                    cCameraDirector* director = scene->GetCameraDirector();
                    director->SwitchToDefaultMode();
                    director->Update(0.0f);
                    const cCameraManager* cameras = director->GetCameraManager();
                    dbLog("[FLOW] The camera director is on %s for play\n",
                          cameras != nullptr ? cameras->GetCameraName() : "no camera");
                }
                Flow().LoadFrontEndPack(gConfig.enable_prolog_experience ? "ingamep" : "ingame");
                break;
            case 1:
                if (!Flow().Ask(Flow().GetServices().mIsAsyncLoadIdle)) return;
                mStep = 2;
                // The game scene is reset for a level that is still to load. The level behind the main
                // menu is the one played, and no level start follows: a reset would unload the
                // zombies that level made and remake the players' proxies inside the level's memory
                // region, so the scene is kept as the level left it.
                break;
            case 2:
                if (!Flow().Ask(Flow().GetServices().mIsLevelLoaded)) {
                    // The loading set shown since the front end's exit holds the scene to its reduced
                    // update: the streaming the front end's last frames left to the unloader is stepped
                    // here, as the game state manager's own wait on the level does.
                    Flow().Perform(Flow().GetServices().mStepLevelUnloader);
                    break;
                }
                if (Flow().Ask(Flow().GetServices().mIsStreamPlayerIdle)) {
                    cDrawRender::WaitForAllDrawsFinished();
                    Flow().SetFrontEndState(7);
                    Flow().SetFlow(cFlow::FLOW_GAMEPLAY);
                }
                break;
            default: break;
        }
    }
    void OnExit() override { GetCustomTestManager().EndLoadTiming("cFEToGameFlow"); }

private:
    int32_t mStep = 0;
};

class cGameplayFlow : public cFlowState {
public:
    static constexpr int32_t IN_GAME_SCREEN_SET = 7;
    void OnEnter() override {
        dbLog("[FLOW] Entering GameplayFlow\n");
        // Play entered straight from another flow (the test interpreter's "changeflow") skipped the way
        // in: the front end still shows the loading set the last flow's exit left, so the in-game set
        // follows now, as the way in would have shown it.
        if (Flow().GetFrontEndState() != IN_GAME_SCREEN_SET) Flow().SetFrontEndState(IN_GAME_SCREEN_SET);
    }
    void OnExit() override {
        dbLog("[FLOW] Exiting GameplayFlow\n");
        Flow().SetFrontEndState(6);
        cGame* game = cGame::Instance();
        if (game != nullptr && game->IsViewportFrozen()) game->SetViewportPause(false, true);
        if (cScene* scene = GameScene()) scene->EndLevel();
        cDrawRender::WaitForAllDrawsFinished();
    }
};

class cFEToGameShowFlow : public cFlowState {
public:
    void OnEnter() override { mStep = 0; }
    void OnUpdate(float) override {
        switch (mStep) {
            case 0:
                mStep = 1;
                Flow().LoadFrontEndPack("gameshow");
                break;
            case 1:
                if (!Flow().Ask(Flow().GetServices().mIsAsyncLoadIdle)) return;
                mStep = 2;
                if (cGame* game = cGame::Instance(); game != nullptr && game->GetGameScene() != nullptr)
                    game->GetGameScene()->Reset();
                break;
            case 2:
                if (Flow().Ask(Flow().GetServices().mIsLevelLoaded)) {
                    Flow().SetFrontEndState(10);
                    Flow().SetFlow(cFlow::FLOW_GAME_SHOW);
                }
                break;
            default: break;
        }
    }

private:
    int32_t mStep = 0;
};

class cGameShowFlow : public cFlowState {
public:
    void OnExit() override { Flow().SetFrontEndState(6); }
};

tAssertionReportSink gAssertionSink = nullptr;
uint32_t gLastAssertionKey = 0;
bool gHaveLastAssertion = false;
int32_t gAssertionRepeats = 0;

// A game-mode record carries the whole AI state of the game scene: the save order of its AI manager.
// Without a scene there is nothing to carry.
bool SerialiseGameSceneAI(cGuardedStream& stream, uint32_t mode) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai == nullptr || ai->StageGameModeRecord(stream, mode);
}

void CommitGameSceneAI(bool apply) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->CommitGameModeRecord(apply);
}

}  // namespace

void CreateGameScene() {
    cGameData::SetSubStream(cGameData::eSubStream::AI_MANAGER, SerialiseGameSceneAI);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::AI_MANAGER, CommitGameSceneAI);
    cGame* game = cGame::Instance();
    if (game == nullptr || game->GetGameScene() != nullptr) return;
    cDrawRender::WaitForAllDrawsFinished();
    game->SetupHdrTarget();
    cScene* scene = new (MAP_AI, 0, MEM_PERM, 16) cScene;
    if (scene == nullptr) return;
    game->SetObject(scene);
    game->AttachSceneToViewports(scene);
    ConnectLevelToAssets(scene);
    // The missions of the mission file are made once, with the scene's AI manager.
    if (cMissionObjectManager* objects = scene->GetMissionObjectManager()) objects->LoadMissions(0);
    // The scene's managers have registered their metadata files, the gameplay one among them, and the
    // state graph is read: the scan of the installed packages begins, and the press-start screen carries
    // it to its end (it waits for it before the profile loads).
    if (cDLCManager* content = GetDLCManager()) content->Start();
    cFlow* flow = cFlow::Instance();
    if (GamestateMan* manager = flow != nullptr ? flow->GetGameStateManager() : nullptr) {
        manager->AllocateProgressSnapshot();
        // The level behind the main menu loads with the new scene, unless a loaded save left the level
        // it was made in as the user's level to load: the start step takes that one.
        manager->StartLevel(scene, flow->GetStartLevel(), nullptr, 0);
    }
}

cFlow::cFlow() {
    Reset();
    mFlows[FLOW_STARTUP] = new (MAP_MISC, 0, MEM_PERM) cStartupFlow;
    mFlows[FLOW_LEGAL_SCREEN] = new (MAP_MISC, 0, MEM_PERM) cLegalScreenFlow;
    mFlows[FLOW_LOAD_FE] = new (MAP_MISC, 0, MEM_PERM) cLoadFEFlow;
    mFlows[FLOW_FE] = new (MAP_MISC, 0, MEM_PERM) cFEFlow;
    mFlows[FLOW_FE_TO_GAME] = new (MAP_MISC, 0, MEM_PERM) cFEToGameFlow;
    mFlows[FLOW_GAMEPLAY] = new (MAP_MISC, 0, MEM_PERM) cGameplayFlow;
    mFlows[FLOW_FE_TO_GAME_SHOW] = new (MAP_MISC, 0, MEM_PERM) cFEToGameShowFlow;
    mFlows[FLOW_GAME_SHOW] = new (MAP_MISC, 0, MEM_PERM) cGameShowFlow;
}

cFlow::~cFlow() {
    for (cFlowState* flow : mFlows) delete flow;
}

void cFlow::SetFlow(int32_t index) {
    dbAssert(index >= 0 && index < NUM_FLOWS);
    if (index < 0 || index >= NUM_FLOWS) return;
    mIndex = index;
    Request(mFlows[index]);
}

void cFlow::Update(float seconds) {
    // The front end's intro screen stands for the rating logos: after its frames it asks for the
    // load-front-end flow, as the screen does when it ends.
    if (mIntroFramesLeft > 0 && --mIntroFramesLeft == 0 && mIndex == FLOW_LEGAL_SCREEN) SetFlow(FLOW_LOAD_FE);
    Run(seconds);
}

void cFlow::SetFrontEndState(int32_t state) {
    mFrontEndState = state;
    cFESystem::SetScreenSet(state);
}

void cFlow::LoadFrontEndPack(const char* name) {
    SafeStrCopy(mFrontEndPack, name ? name : "", sizeof(mFrontEndPack));
    dbLog("[FE] Loading pack \"%s\"\n", mFrontEndPack);
    cFESystem::LoadPack(mFrontEndPack);
}

int32_t FindLevelByNameHash(uint32_t nameHash) {
    const uint32_t* hashes = GetLevelNameHashes();
    for (int32_t id = 0; id < LEVEL_COUNT; ++id)
        if (hashes[id] == nameHash) return id;
    return -1;
}

namespace {
int32_t gCommandLineLevel = LEVEL_NONE;
}  // namespace

bool SetCommandLineLevel(const char* name) {
    if (name == nullptr) {
        gCommandLineLevel = LEVEL_NONE;
        return true;
    }
    const int32_t level = FindLevelByNameHash(HashTextCrc(name));
    if (level <= LEVEL_NONE) return false;
    gCommandLineLevel = level;
    return true;
}

int32_t ChooseMainMenuLevel() {
    if (gConfig.CharacterPreviewMode) return LEVEL_X_METRICS_BOX;
    if (gCommandLineLevel != LEVEL_NONE) return gCommandLineLevel;
    if (gConfig.main_menu_level[0] != '\0') {
        const int32_t level = FindLevelByNameHash(HashTextCrc(gConfig.main_menu_level));
        if (level >= 0) return level;
    }
    return LEVEL_MAIN_MENU;
}

uint32_t GetStreamingWorldHeapSize() { return gConfig.CharacterPreviewMode ? 0x2A17000u : 0x2817000u; }
uint32_t GetLevelHeapSize() { return gConfig.enable_dev_features ? 0x2800000u : 0x290E400u; }
uint32_t GetCopiedDataHeapSize() { return 0x53D400u; }
uint32_t GetDefaultPropAudioHeapSize() { return 0x1600000u; }
uint32_t GetPhysicsMemorySize() { return PhysicsHeapSize(gConfig.CharacterPreviewMode != 0); }

void SetAssertionReportSink(tAssertionReportSink sink) { gAssertionSink = sink; }

void PostAssertionToTelemetry(int32_t kind, const char* expression, const char* file, const char* line,
                              const char* repeats) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cTelemetryManager* telemetry = ai ? ai->GetTelemetryManager() : nullptr;
    if (telemetry) telemetry->ReportEvent(kind, expression, file, line, repeats);
}

void ReportAssertion(const char* expression, const char* file, int line) {
    // Off while it runs, so an assertion inside it cannot come back here.
    gPreAssertHook = nullptr;
    dbLog("%s%s at %s:%d\n", ASSERTION_REPORT_PREFIX, expression ? expression : "", file ? file : "", line);
    if (gAssertionSink != nullptr) {
        const uint32_t key = HashName(file ? file : "") + uint32_t(line);
        if (gHaveLastAssertion && key == gLastAssertionKey) {
            ++gAssertionRepeats;
        } else {
            char text[64], source[64], lineText[16], repeats[16];
            SafeStrCopy(text, expression ? expression : "", sizeof(text));
            SafeStrCopy(source, file ? file : "", sizeof(source));
            std::snprintf(lineText, sizeof(lineText), "%d", line);
            std::snprintf(repeats, sizeof(repeats), "%d", gAssertionRepeats);
            gAssertionSink(TELEMETRY_ASSERTION_REPORT, text, source, lineText, repeats);
            gLastAssertionKey = key;
            gHaveLastAssertion = true;
            gAssertionRepeats = 0;
        }
    }
    gPreAssertHook = ReportAssertion;
}

// ---- Start-up ----

namespace {

GamestateMan* gManager = nullptr;
cFlow* gFlow = nullptr;

// The front end's loading screen as the game state manager asks for it: a command's loading fades in,
// a level start's shows at once. Without a front end there is nothing to wait for.
void ActivateLoading(void*, uint32_t kind, bool fade) { cFESystem::ActivateLoading(kind, fade); }
void BeginLoading(void*) { cFESystem::BeginLoading(); }
// The AI side of a starting level is ready once its subsystems stopped waiting; ready without a scene.
bool IsAIReady(void*) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    return ai == nullptr || ai->IsWaitingForSubsystems();
}
// What the save dialog shows of the game scene's story: the player's progress, the clock and the
// missions its title rule asks about; nothing without a scene.
bool ReadSaveStoryState(void*, tSaveStoryState& out) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return false;
    if (const cPlayerDataTracker* tracker = cGameData::Instance() ? cGameData::Instance()->GetTracker() : nullptr) {
        out.mLevel = tracker->mLevel;
        out.mPrestigePoints = tracker->mPrestigePoints;
        out.mMoney = tracker->mMoney;
    }
    if (const cTimeManager* clock = ai->GetTimeManager()) {
        out.mDays = clock->mDays;
        out.mHour = clock->mHours;
        out.mMinute = clock->mMinutes;
        out.mGameOver = clock->mGameOver;
        out.mEndingType = clock->mEndingType;
    }
    if (cMissionManager* missions = ai->GetMissionManager()) {
        const auto title = [](const cMission* mission) {
            return mission->mDefinition != nullptr ? mission->mDefinition->mDisplayName : 0;
        };
        const auto active = [](const cMission* mission) {
            return mission != nullptr && mission->mState == MISSION_STATE_ACTIVE;
        };
        if (const cMission* overtime = missions->FindMission("Overtime"); active(overtime)) {
            out.mOvertimeActive = true;
            out.mOvertimeTitle = title(overtime);
        }
        if (const cMission* story = missions->FindStoryMission()) {
            out.mHasStoryMission = true;
            out.mStoryMissionTitle = title(story);
        }
        if (const cMission* last = missions->GetLastFinishedStoryMission()) {
            out.mHasLastFinishedStoryMission = true;
            out.mLastFinishedStoryMissionTitle = title(last);
            out.mLastFinishedStoryMissionFailed = last->IsFailed();
        }
        out.mTutorial2MirelActive = active(missions->FindMission("Tutorial2_Mirel"));
        const cMission* special = missions->GetSpecialMission(0);
        out.mSpecialMission0Failed = special != nullptr && special->IsFailed();
    }
    return true;
}
// The game scene's level, or the level singleton without a scene.
cLevel* GameLevel() {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cLevel* level = ai ? ai->GetLevel() : nullptr;
    return level ? level : cLevel::Instance();
}
// Loaded once the level runs and its streaming has settled (out of memory counts as settled);
// loaded without a level.
bool IsLevelLoaded(void*) {
    cLevel* level = GameLevel();
    return level == nullptr || (level->IsWorldLoaded() && level->IsLoadComplete(false, true, true));
}
// The audio manager's start-up assets are in and its scenes settled; an audio manager that did not
// start has nothing to wait for. The wait is taken inside the first ask, bounded by the flow's own
// time-out, so the frame the cameras load on does not follow the audio thread's pace.
bool IsAudioGlobalLoadDone(void*) {
    cAudioManager& audio = cAudioManager::Instance();
    return !audio.IsInitialised() ||
           (audio.AreStartupAssetsLoaded() && audio.WaitUntilReady(cFlow::STARTUP_WAIT_SECONDS));
}
bool IsAsyncLoadIdle(void*) {
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    return loader == nullptr || loader->IsIdle();
}
void AdvanceAI(void*, float seconds) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    // A frame whose scene update steps the whole world has stepped the AI already.
    if (scene == nullptr || scene->RunsFullUpdate()) return;
    if (cAIManager* ai = scene->GetAIManager()) ai->AdvanceFrame(seconds);
}
void StepLevelUnloader(void*) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    // A frame whose scene update steps the whole world has stepped the level already.
    if (scene != nullptr && scene->RunsFullUpdate()) return;
    cLevel* level = GameLevel();
    if (level == nullptr || !level->IsWorldLoaded() || level->IsLoadInProgress()) return;
    // Only the unloader's step: what it streams out comes back in play, where streamed objects take
    // their blocks from the top end.
    if (cZoneUnloader* unloader = level->GetUnloader()) unloader->Update();
}
void UpdateLevelLoad(void*) {
    cLevel* level = GameLevel();
    if (level != nullptr && level->IsLoadInProgress() && !level->IsLoadHeld()) level->UpdateLoad();
}
// The game state manager's AV events go to the game scene's AV manager.
void PostAVEvent(void*, int32_t id) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (cAVManager* av = ai ? ai->GetAVManager() : nullptr) av->PostEvent(id);
}
// The streamed-in level is ready: the AI manager's level-ready fan-out.
void ResetGameClocks(void*) {
    if (cGame* game = cGame::Instance()) game->ResetClocks();
}

// A restart starts the world afresh: the level's missions wait to start again, and the progress the
// shutdown took is not put back by the start, so the level begins as it first began.
void RestartGameWorld(void*) {
    cGame* game = cGame::Instance();
    if (game == nullptr) return;
    game->RestartWorld();
    cScene* scene = game->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr) missions->Reset();
    cFlow* flow = cFlow::Instance();
    if (GamestateMan* manager = flow != nullptr ? flow->GetGameStateManager() : nullptr)
        manager->ClearProgressSnapshot();
}

void NotifyLevelReady(void*) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // A debug jump the settings ask for is made once, before the level's missions look at the clock.
    if (cMissionManager* missions = ai->GetMissionManager()) missions->ApplyPendingJump();
    ai->OnLevelReady();
    // The players the level ready let in go to their starts.
    if (cMissionManager* missions = ai->GetMissionManager())
        missions->PlacePlayers(cFlow::Instance() != nullptr && cFlow::Instance()->IsGameshowFlowActive());
}
// The level a START LEVEL began has loaded: the AI manager's level restart binds its managers to the
// level's actors and props.
void NotifyLevelRestart(void*) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    if (cAIManager* ai = scene ? scene->GetAIManager() : nullptr) ai->OnLevelRestart();
}
// A level starts loading: the audio takes the level's scene, and the active missions run their
// level-loading containers.
void NotifyLevelLoading(void*) {
    // From the first step of a level load on, prop bank unloads wait in the audio queue.
    cAudioManager::Instance().SetUnloadDefer(true);
    if (gManager != nullptr) cAudioManager::Instance().SetLevelScene(gManager->GetStartLevelId());
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai ? ai->GetMissionManager() : nullptr) {
        missions->OnLevelAboutToChange();
        missions->OnLevelLoading();
    }
}
// The level start's mission steps belong to the host or an offline game: a client's missions follow the
// host's.
cMissionManager* HostMissionManager() {
    if (!cGameData::IsHostOrOffline()) return nullptr;
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    return ai ? ai->GetMissionManager() : nullptr;
}
void SetMissionsStarted(void*, bool started) {
    if (cMissionManager* missions = HostMissionManager()) missions->mMissionObjectsBusy = started ? 1 : 0;
}
// The scene is held while the level starts: the spawns the missions wait on move on here.
bool AreLevelMissionsReady(void*, float seconds) {
    cMissionManager* missions = HostMissionManager();
    if (missions == nullptr) return true;
    missions->UpdatePendingActions(seconds);
    return missions->IsLevelReadyForMissions();
}
// The game state manager's sync points travel as SyncPoint events under its own token: the point
// completes when this machine's SyncPoint handler calls the callback back. Without a game scene to
// carry it, a point completes as it is sent.
constexpr uint32_t GAME_STATE_SYNC_POINT_TOKEN = 3;
bool SendGameStateSyncPoint(void*, int32_t kind) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return true;
    cSyncPointBroadcastEvent event(kind, GAME_STATE_SYNC_POINT_TOKEN);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    return false;
}
// START LEVEL and SHUTDOWN LEVEL tell every machine's scene, the level among them, Local-only.
void BroadcastLevelTransition(void*, const tLevelTransition& record) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cLevelTransitionBroadcastEvent event;
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    event.mAction = record.mAction;
    event.mCurrentLevel = record.mCurrentLevel;
    for (int32_t i = 0; i < 4; ++i) event.mFlags[i] = record.mFlags[i] != 0;
    event.mFlag = record.mFlags[0] != 0;
    event.mLevelConditionalFlag = record.mLevelConditionalFlag;
    SafeStrCopy(event.mName, record.mEntryPointName, sizeof(event.mName));
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}
bool IsLoadingShown(void*) { return !cFESystem::HasScreenManager() || cFESystem::IsLoadingBlocking(); }

bool HookUpdate(void*, float seconds) { return gManager != nullptr && gManager->Update(seconds); }
bool HookCommandActive(void*) {
    return gManager != nullptr && (gManager->GetCurrentCommand() != GS_COMMAND_NONE || gManager->GetQueuedCount() > 0);
}
bool HookPlayerWaiting(void*) { return gManager != nullptr && gManager->IsAnyPlayerFlagged(); }
bool HookHalted(void*) { return gManager != nullptr && gManager->IsHalted(); }
void HookUpdateFlow(void*, float seconds) {
    if (gFlow != nullptr) gFlow->Update(seconds);
}
bool HookFrontEndFlow(void*) { return gFlow != nullptr && gFlow->GetFlowIndex() == cFlow::FLOW_FE; }
// The scene's level start: the event's transition becomes START LEVEL's record.
bool HookQueueCommand(void*, int32_t command, cScene* scene) {
    return gManager != nullptr && gManager->QueueCommand(command, scene, nullptr);
}

bool HookQueueLevelStart(void*, cScene* scene, const cLevelTransitionBroadcastEvent& event) {
    if (gManager == nullptr) return false;
    tLevelTransition record;
    record.mAction = event.mAction;
    record.mCurrentLevel = event.mCurrentLevel;
    for (int32_t i = 0; i < 4; ++i) record.mFlags[i] = event.mFlags[i] ? 1 : 0;
    record.mLevelConditionalFlag = event.mLevelConditionalFlag;
    SafeStrCopy(record.mEntryPointName, event.mName, sizeof(record.mEntryPointName));
    return gManager->QueueCommand(GS_START_LEVEL, scene, &record);
}

// The level start dresses the players: the game show's flow and the bike tutorial have outfits of
// their own.
void ApplyLevelClothing(void*, int32_t level) {
    cClothingManager* clothing = cClothingManager::Instance();
    if (clothing == nullptr) return;
    const bool own = (gFlow != nullptr && gFlow->GetFlowIndex() == cFlow::FLOW_FE_TO_GAME_SHOW) ||
                     level == LEVEL_BIKETUTORIAL;
    const cGameData* data = cGameData::Instance();
    clothing->ApplyLevelStartClothing(own, data != nullptr ? data->GetTracker() : nullptr);
}

// Made at the back end's entry with the outfits and database read; a game scene already made lists it then.
void CreateClothingManager(void*) {
    cClothingManager* clothing = cClothingManager::CreateInstance();
    const cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    if (clothing != nullptr && scene != nullptr && scene->GetAIManager() != nullptr)
        scene->GetAIManager()->AdoptClothingManager(clothing);
}

int32_t CurrentGameMode(void*) {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetGameModeManager()->GetCurrentModeIndex() : 0;
}

void LoadGlobalAssets(void*) {
    cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr) assets = cAssetManager::Create();
    if (assets == nullptr || assets->AreGlobalAssetsLoaded()) return;
    tAssetManagerHooks hooks;
    hooks.mGetGameMode = CurrentGameMode;
    // The character slots' heaps are reserved as the level first enters the back end.
    hooks.mCreateCharacterManager = [](void*) { cAssetManager::CreateCharacterManagers(true); };
    hooks.mCreateClothingManager = CreateClothingManager;
    // The combo stations' recipes need the items, which the global load has just read.
    hooks.mPrepareSpecialProps = [](void*) { cComboStation::LoadRecipeTables(); };
    assets->SetHooks(hooks);
    assets->LoadGlobalAssets();
}

// The cinematic steps of START CINEMATIC and SHUTDOWN CINEMATIC, through the game scene's manager.
cCinematicManager* SceneCinematicManager() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetCinematicManager() : nullptr;
}
void StartCinematic(void*, const tPlayCinematic& record) {
    cCinematicManager* cinematics = SceneCinematicManager();
    if (cinematics == nullptr) return;
    if (record.mPostAction == 2) {
        if (record.mSwapActors[0][0] != '\0' && record.mSwapActors[1][0] != '\0')
            cinematics->SetActorNameSubstitution(record.mSwapActors[0], record.mSwapActors[1]);
        const COORD3 at(record.mStageLocation[0], record.mStageLocation[1], record.mStageLocation[2]);
        cinematics->SetStageTransform(at, record.mStageRotation);
    }
    cinematics->StartCinematic(record.mPlayerId, record.mCinematicName);
}
bool IsCinematicReady(void*) {
    // Nothing started (a missing file) holds nothing up.
    cCinematicManager* cinematics = SceneCinematicManager();
    return cinematics == nullptr || cinematics->GetCurrentCinematic() == nullptr || cinematics->IsReadyToPlay();
}
void BeginCinematic(void*) {
    cCinematicManager* cinematics = SceneCinematicManager();
    if (cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr) cinematics->BeginExclusivePlayback();
}
bool IsSharedCinematicPlaying(void*) {
    cCinematicManager* cinematics = SceneCinematicManager();
    return cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr &&
           !cinematics->IsExclusiveCinematicPlaying();
}
void EndCinematic(void*) {
    if (cCinematicManager* cinematics = SceneCinematicManager()) {
        cinematics->StopCinematic();
        cinematics->SetSkipFlag(false);
    }
}
bool IsCinematicRestoreReady(void*) {
    cCinematicManager* cinematics = SceneCinematicManager();
    return cinematics == nullptr || cinematics->IsRestoreReady();
}
void RestoreCinematicWorld(void*) {
    if (cCinematicManager* cinematics = SceneCinematicManager()) cinematics->RestoreWorld();
}
void NotifyCinematicEnd(void*) {
    if (cCinematicManager* cinematics = SceneCinematicManager()) cinematics->NotifyCinematicEnd();
}

// START POKER waits until the poker animations are in, SHUTDOWN POKER until they are out again.
bool IsPokerLoaded(void*) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cPokerGameManager* poker = ai != nullptr ? ai->GetPokerGameManager() : nullptr;
    if (poker == nullptr || gManager == nullptr) return true;
    if (gManager->GetCurrentCommand() == GS_SHUTDOWN_POKER) {
        poker->UnloadPokerAnimations();
        return true;
    }
    return poker->LoadPokerAnimations();
}

void LoadCameras(void*) {
    if (cCameraFactory* cameras = cCameraFactory::Instance()) cameras->LoadCameras();
}

}  // namespace

void GameFlowStartUp() {
    cGameData::Create();
    cPlayerDataTracker::SetPlayerSpeedOverride(gConfig.override_players_speed_scalar);
    if (gManager == nullptr) {
        gManager = new (MAP_MISC, 0, MEM_PERM) GamestateMan;
        tGamestateWorld world;
        world.mActivateLoading = ActivateLoading;
        world.mBeginLoading = BeginLoading;
        world.mIsLoadingShown = IsLoadingShown;
        world.mSetLoadingMessage = [](void*, int32_t priority, const char* text, int32_t first, int32_t second) {
            cFESystem::SetLoadingMessage(priority, text, first, second);
        };
        world.mClearLoadingMessage = [](void*) { cFESystem::ClearLoadingMessage(); };
        world.mIsAIReady = IsAIReady;
        world.mIsLevelLoaded = IsLevelLoaded;
        world.mIsAsyncLoadIdle = IsAsyncLoadIdle;
        world.mIsPokerLoaded = IsPokerLoaded;
        world.mUpdateLevelLoad = UpdateLevelLoad;
        world.mAdvanceAI = AdvanceAI;
        world.mStepLevelUnloader = StepLevelUnloader;
        world.mBroadcastLevelTransition = BroadcastLevelTransition;
        world.mResetClocks = ResetGameClocks;
        world.mRestartWorld = RestartGameWorld;
        world.mApplyLevelClothing = ApplyLevelClothing;
        world.mSendSyncPoint = SendGameStateSyncPoint;
        world.mPostAVEvent = PostAVEvent;
        world.mLevelRestart = NotifyLevelRestart;
        world.mLevelReady = NotifyLevelReady;
        world.mLevelLoading = NotifyLevelLoading;
        world.mSetMissionsStarted = SetMissionsStarted;
        world.mAreLevelMissionsReady = AreLevelMissionsReady;
        world.mStartCinematic = StartCinematic;
        world.mIsCinematicReady = IsCinematicReady;
        world.mBeginCinematic = BeginCinematic;
        world.mIsSharedCinematicPlaying = IsSharedCinematicPlaying;
        world.mEndCinematic = EndCinematic;
        world.mIsCinematicRestoreReady = IsCinematicRestoreReady;
        world.mRestoreCinematicWorld = RestoreCinematicWorld;
        world.mNotifyCinematicEnd = NotifyCinematicEnd;
        gManager->SetWorld(world);
        GetSaveDialog().SetStoryStateReader(ReadSaveStoryState, nullptr);
        cSyncPointBroadcastEvent::RegisterCallback(GAME_STATE_SYNC_POINT_TOKEN, GamestateMan::OnSyncPoint, gManager);
        // The animated post effects come with the game state manager and live as long as it does.
        if (cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Create())
            postFX->Load(cAnimatedPostFXManager::EVENTS_PATH);
    }
    // The game scene's level makes its heaps and streaming components.
    tLevelSettings& level = cLevel::StartupSettings();
    level.mCreateStreamingWorld = true;
    level.mCharacterPreviewMode = gConfig.CharacterPreviewMode != 0;
    level.mEnableDevFeatures = gConfig.enable_dev_features != 0;
    if (cCameraFactory::Instance() == nullptr) cCameraFactory::Create();
    if (cAnimationManager::Instance() == nullptr) cAnimationManager::Create();
    if (gFlow == nullptr) {
        gFlow = new (MAP_MISC, 0, MEM_PERM) cFlow;
        gFlow->SetGameStateManager(gManager);
        tFlowServices services = gFlow->GetServices();
        services.mLoadGlobalAssets = LoadGlobalAssets;
        services.mLoadCameras = LoadCameras;
        services.mIsAudioGlobalLoadDone = IsAudioGlobalLoadDone;
        services.mIsLevelLoaded = IsLevelLoaded;
        services.mCanCinematicFinish = IsCinematicRestoreReady;
        services.mStepLevelUnloader = StepLevelUnloader;
        gFlow->SetServices(services);
        cFlow::SetInstance(gFlow);
    }
    if (cGame* game = cGame::Instance()) {
        tGameStateHooks hooks;
        hooks.mUpdate = HookUpdate;
        hooks.mIsCommandActive = HookCommandActive;
        hooks.mIsAnyPlayerWaiting = HookPlayerWaiting;
        hooks.mIsHalted = HookHalted;
        hooks.mUpdateFlow = HookUpdateFlow;
        hooks.mIsFrontEndFlowActive = HookFrontEndFlow;
        hooks.mQueueLevelStart = HookQueueLevelStart;
        hooks.mQueueCommand = HookQueueCommand;
        game->SetGameStateManager(gManager, hooks);
    }
    SetAssertionReportSink(PostAssertionToTelemetry);
    if (!gConfig.disable_assert_logging) gPreAssertHook = ReportAssertion;
    gFlow->SetFlow(cFlow::FLOW_STARTUP);
}

namespace {

// What the actors' animation controllers did over the run, for the shutdown log.
void LogAnimationControllers(const cActorManager* actors) {
    int64_t updates = 0, routeSteps = 0;
    for (int32_t i = 0; actors != nullptr && i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActor(i);
        for (int32_t c = 0; actor != nullptr && c < cGameActor::NUM_ANIM_CONTROLLERS; ++c) {
            if (const cAnimStateController* controller = actor->GetAnimController(c)) {
                updates += controller->GetUpdateCount();
                routeSteps += controller->GetRouteStepCount();
            }
        }
    }
    dbLog("[ANIM] The actors' animation controllers took %lld route steps in %lld updates\n",
          static_cast<long long>(routeSteps), static_cast<long long>(updates));
}

// What the animation events did over the run: broadcasts sent (and refused because another machine
// drives the actor), hits handed on, props spawned, layers switched, and the feedback events' sounds,
// shakes and front-end actions.
void LogAnimationEvents() {
    const tAnimEventTally tally = GetAnimEventTally();
    dbLog(
        "[ANIM] The animation events sent %lld broadcasts (%lld refused for remote actors), handed on %lld hits "
        "and spawned %lld props\n",
        static_cast<long long>(tally.mBroadcasts), static_cast<long long>(tally.mRemoteRefused),
        static_cast<long long>(tally.mHits), static_cast<long long>(tally.mSpawns));
    dbLog("[ANIM] The hand, face and limb IK events switched %lld layers\n", static_cast<long long>(tally.mLayerSwitches));
    // The sounds, shakes and front-end actions of the feedback events.
    const tFeedbackEventTally feedback = GetFeedbackEventTally();
    dbLog("[ANIM] The feedback events played %lld sounds (%lld skipped by chance), started %lld camera shakes and "
          "sent %lld front-end actions\n",
          static_cast<long long>(feedback.mSoundsPlayed), static_cast<long long>(feedback.mSoundsSkipped),
          static_cast<long long>(feedback.mShakes), static_cast<long long>(feedback.mFrontEndActions));
}

// What the states' choosers chose over the run, and what the last category choice played.
void LogChoosers() {
    const tChooserTally& tally = GetChooserTally();
    const int32_t type = tally.mLastCategoryType;
    dbLog(
        "[ANIM] The choosers chose %lld times (random %lld, linear %lld, category %lld, matrix %lld); the last "
        "category choice %s played animation %d\n",
        static_cast<long long>(tally.mRandom + tally.mLinear + tally.mCategory + tally.mMatrix),
        static_cast<long long>(tally.mRandom), static_cast<long long>(tally.mLinear),
        static_cast<long long>(tally.mCategory), static_cast<long long>(tally.mMatrix),
        type >= 0 && type < NUM_CHOOSER_CATEGORIES ? CHOOSER_CATEGORY_NAMES[type] : "none", tally.mLastCategoryAnim);
}

// What the online AI did with the actors' animation goal records over the run: the frames it weighed
// them in and the records it sent (none unless a co-op session is active).
void LogAnimGoalRecords(cScene* scene) {
    cAIManager* ai = scene->GetAIManager();
    const cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr;
    if (online == nullptr) return;
    dbLog("[ONLINE] The online AI weighed the animation goal records in %d frames and sent %d\n",
          online->GetAnimGoalFrameCount(), online->GetAnimGoalSendCount());
}

// What the player actors did over the run: updates that ran their controllers, poses built, and the
// proxies they stand in the physics world with.
void LogPlayerActors(const cActorManager* actors) {
    int64_t updates = 0, poses = 0;
    int32_t proxies = 0;
    for (int32_t i = 0; actors != nullptr && i < MAX_USER_PLAYERS; ++i) {
        const cGameActor* player = actors->GetActor(i);
        if (player == nullptr) continue;
        updates += player->GetActiveUpdateCount();
        poses += player->GetPoseBuildCount();
        proxies += player->mProxy != nullptr ? 1 : 0;
    }
    dbLog("[ACTOR] The player actors ran %lld updates and built %lld poses, with %d proxies in the world\n",
          static_cast<long long>(updates), static_cast<long long>(poses), proxies);
}

}  // namespace

void GameFlowShutdown() {
    // What the game scene's meter and its actors' controllers did and which views drew it are told
    // before the scene is released.
    cGame* running = cGame::Instance();
    cScene* scene = running != nullptr ? running->GetGameScene() : nullptr;
    if (scene != nullptr) scene->LogViewDraws();
    const tRunReach& reach = gRunReach;
    dbLog("Reach: %d missions started, %d completed, %d battles won, %d NPCs delivered; %lld sprites and %lld "
          "decals drawn\n",
          reach.mMissionsStarted, reach.mMissionsCompleted, reach.mBattlesWon, reach.mNPCsDelivered,
          static_cast<long long>(reach.mSpritesDrawn), static_cast<long long>(reach.mDecalsDrawn));
    if (running != nullptr) {
        const cViewportArray& passes = running->GetViewportArray();
        dbLog("Viewport array: built in %d frames, at most %d passes with %d shadow cascades\n",
              passes.GetBuildCount(), passes.GetMostEntries(), passes.GetMostShadowViews());
    }
    if (auto* meter = scene != nullptr ? dynamic_cast<cGamePlayerZombieMeter*>(scene->GetZombieMeter()) : nullptr)
        meter->LogSummary();
    if (cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr) zombies->LogUpdateSummary();
    if (scene != nullptr) LogAnimationControllers(scene->GetActorManager());
    LogAnimationEvents();
    LogChoosers();
    if (scene != nullptr) LogPlayerActors(scene->GetActorManager());
    if (const cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        dbLog("Player interface: updated %u times\n", input->GetUpdateCount());
    if (scene != nullptr) LogAnimGoalRecords(scene);
    if (running != nullptr) running->SetGameStateManager(nullptr, tGameStateHooks{});
    if (scene != nullptr) {
        // The scene's level objects, actors, zombies and props hold instances of the asset managers'
        // models: they go first, once the draw thread no longer reads them.
        cDrawRender::WaitForAllDrawsFinished();
        running->RemoveObject(scene);
        delete scene;
        dbLog("Game scene: released\n");
    }
    // Its model slots hold the players' clothing instances and their models.
    cClothingManager::DestroyInstance();
    cFlow::SetInstance(nullptr);
    delete gFlow;
    cSyncPointBroadcastEvent::UnregisterCallback(GAME_STATE_SYNC_POINT_TOKEN);
    delete gManager;
    gFlow = nullptr;
    gManager = nullptr;
    cAnimatedPostFXManager::Destroy();
    // The views let go of their cameras before the camera family goes.
    if (const cGame* game = cGame::Instance()) {
        for (int32_t i = 0; i < cRenderView::NUM_VIEWS; ++i) {
            cRenderView* view = game->GetViewport(i);
            if (view != nullptr && view->GetCameraManager() != nullptr) view->GetCameraManager()->ReleaseCameras();
        }
    }
    cCameraFactory::Destroy();
    // The downloaded state graphs' objects live in the asset manager's game object factory.
    if (cAnimationManager* animation = cAnimationManager::Instance()) animation->ReleaseDLCStateGraphs();
    cAssetManager::Destroy();
    // Last: actors and the camera's treatments point into the state graph.
    cAnimationManager::Destroy();
}
