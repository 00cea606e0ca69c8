// The scenes: the game scene's construction, its frame in the fixed order of its managers, its render
// walk and its resets; the front-end scene; the helpers every subsystem shares.
#include "source/common/core/scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/files/files.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/gameservices/proprendertarget.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/interface/divagames/divafireworks.h"
#include "source/common/ai/interface/divagames/divagames.h"
#include "source/common/ai/interface/kccrankgameinterface.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/playerzombiemeter.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/formation.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/replay.h"
#include "source/common/core/scenecomponents.h"
#include "source/common/core/sceneobject.h"
#include "source/common/debugmenu/debugmenu.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/particlescene.h"
#include "source/common/render/renderview.h"
#include "source/common/render/scenelighting.h"
#include "source/common/render/spritecrowd.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/storage/gamedata.h"

tServiceCallHook gServiceCallHook = nullptr;

// ---- State runner ----

void cSceneStateRunner::Run() {
    // Exit and Enter may themselves request another state, so the switch repeats until the request
    // and the current state agree. If A's Enter requests B, one call does A.Enter, A.Exit, B.Enter
    // and then B.Update; A gets no Update. A chain of states that keep requesting each other from
    // Enter would not leave this loop.
    while (mRequested != mCurrent) {
        if (mCurrent) mCurrent->Exit();
        // The request is read after Exit has returned, so a request made inside Exit replaces the
        // one that caused the switch. The current state is set before Enter, so code called from
        // Enter already sees the new state.
        mCurrent = mRequested;
        if (mCurrent) mCurrent->Enter();
    }
    // A null request is allowed: the old state is exited, nothing is entered and no Update runs.
    if (mCurrent) mCurrent->Update();
}

// ---- Scene base ----

// The shared replay packet is made once, with the first scene: every frame writes into it, and a level
// that is up makes no permanent blocks.
cSceneBase::cSceneBase() { GetReplayPacket(); }

// As the base part, this runs after a derived scene's own destructor, so the replay buffers
// outlast the managers that ~cScene deletes.
cSceneBase::~cSceneBase() {
    delete mLongReplayBuffer;
    mLongReplayBuffer = nullptr;
    delete mShortReplayBuffer;
    mShortReplayBuffer = nullptr;
}

namespace {

// Gives back either a buffer that is ready to record or null. A failed allocation and a failed
// Create end the same way, so callers have just the null case to handle.
cReplayBuffer* CreateReplayBuffer(uint32_t heapSize) {
    cReplayBuffer* buffer = new (MAP_REPLAY, 0, MEM_PERM) cReplayBuffer;
    if (buffer && buffer->Create(heapSize)) return buffer;
    // Without its buffer the scene simply records nothing.
    dbPrintf("cSceneBase - no replay buffer of %u bytes, replays are off\n", heapSize);
    // Reached with null when the allocation failed, which delete accepts, or with a buffer whose
    // Create failed and which nobody else holds yet.
    delete buffer;
    return nullptr;
}

}  // namespace

// Makes both buffers once. If at least one exists the call does nothing, so a single buffer that
// failed is not tried again; after both failed, a later call tries both.
void cSceneBase::CreateReplayBuffers(uint32_t longHeapSize, uint32_t shortHeapSize) {
    if (mLongReplayBuffer || mShortReplayBuffer) return;
    mLongReplayBuffer = CreateReplayBuffer(longHeapSize);
    mShortReplayBuffer = CreateReplayBuffer(shortHeapSize);
}

void cSceneBase::RecordReplayFrame() {
    // The leading :: picks the free function. Without it the name would find this member, which
    // hides the free one and takes no arguments. This call writes to the long buffer and leaves
    // the short one alone.
    if (mLongReplayBuffer) ::RecordReplayFrame(*this, *mLongReplayBuffer);
}

// The part of a reset that both kinds of scene share. It is not a full reset for the game scene:
// cScene::Reset calls it just for a level change, and resets its managers itself.
void cSceneBase::BaseReset() {
    mFrameCount = 0;
    // The scene clock starts where the main view's clock stands, which the game object's clocks follow.
    cGame* game = cGame::Instance();
    cRenderView* main = game ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    // With no game or no main view the clock starts at 0. The constructors reach this through
    // Reset, so a scene built before the views exist takes that path.
    mClock = main ? main->mClocks[0] : 0;
    if (mCinematicManager) mCinematicManager->StopCinematic();
    if (mCameraDirector) mCameraDirector->Reset();
    ResetReplayBuffers();
    mFrozen = false;
}

void cSceneBase::ResetReplayBuffers() {
    if (mLongReplayBuffer) mLongReplayBuffer->Reset();
    if (mShortReplayBuffer) mShortReplayBuffer->Reset();
}

void cSceneBase::Reset() { BaseReset(); }

// Kept apart from Update so that a derived scene can count at its own point in the frame.
// cScene::Update counts after its early return, so frames in which the game is held do not raise
// the count.
void cSceneBase::CountFrame(float dt) {
    ++mFrameCount;
    mFrameTime = dt;
}

void cSceneBase::Update(float dt) { CountFrame(dt); }

// Puts the object at the head of the list for its kind and returns its replay id, a word with a
// single bit set, or 0 for an object that is not recorded. An object is still listed when it gets
// 0 because of its kind or because the ids ran out; a null object or a kind out of range is not
// listed.
uint64_t cSceneBase::RegisterObject(cSceneObject* object) {
    if (!object) return 0;
    int32_t kind = object->GetKind();
    if (kind < 0 || kind >= NUM_OBJECT_LISTS) {
        dbAssert(kind >= 0 && kind < NUM_OBJECT_LISTS);
        return 0;
    }
    // The object must not be in a list already: both its links are overwritten here, which would
    // cut a list that it was still part of.
    object->mPreviousInScene = nullptr;
    object->mNextInScene = mObjectLists[kind];
    if (mObjectLists[kind]) mObjectLists[kind]->mPreviousInScene = object;
    mObjectLists[kind] = object;
    // Objects of kind 1 are listed but use up no replay bit, so their number does not shorten the
    // supply for the other kinds.
    if (kind == 1) return 0;
    // Bits 0 to 2 are not given out here. The first object gets shift 3, which is id 8, the second
    // gets 16, and the 61st gets shift 63, the top bit. The 62nd comes to shift 64 and is left
    // out, since shifting a 64-bit value by 64 is undefined. Unregistering does not lower the
    // count, so a bit is not handed out twice.
    int32_t shift = mRegisteredCount + 3;
    ++mRegisteredCount;
    // Replay ids are single bits of a 64-bit word; objects past the last bit are not recorded.
    if (shift >= 64) {
        dbLog("cSceneBase::RegisterObject - replay ids used up, object %d is not recorded\n", mRegisteredCount);
        return 0;
    }
    return uint64_t{1} << shift;
}

// Unlinks the object from the list of its kind. GetKind must give the same answer as at
// registration, because a removed head is replaced in the list that this kind names.
void cSceneBase::UnregisterObject(cSceneObject* object) {
    if (!object) return;
    int32_t kind = object->GetKind();
    if (kind < 0 || kind >= NUM_OBJECT_LISTS) return;
    // An object is in a list if it is the head or has a predecessor. One whose links are clear and
    // that is not the head was not registered, or has left already, and is passed over.
    bool listed = mObjectLists[kind] == object || object->mPreviousInScene;
    if (!listed) return;
    if (object->mPreviousInScene)
        object->mPreviousInScene->mNextInScene = object->mNextInScene;
    else
        mObjectLists[kind] = object->mNextInScene;
    if (object->mNextInScene) object->mNextInScene->mPreviousInScene = object->mPreviousInScene;
    // Clearing the links makes a second call harmless: the object is then neither head nor has a
    // predecessor, so the check above turns it away.
    object->mNextInScene = object->mPreviousInScene = nullptr;
}

cSceneObject* cSceneBase::GetFirstObject(int32_t kind) const {
    return kind >= 0 && kind < NUM_OBJECT_LISTS ? mObjectLists[kind] : nullptr;
}

void cSceneBase::GetDefaultCamera(COORD3& position, COORD3& up, float& angle) {
    position = COORD3(0.0f, 0.0f, 0.0f);
    up = COORD3(0.0f, 1.0f, 0.0f);
    angle = 0.0f;
}

// ---- Game scene ----

cScene::cScene() {
    TraceServiceCall("cScene::cScene");
    ResetDebugCamera();
    mLocalUserPlayer = 0;
    // The physics library is set up before anything below can create a world or a body. The
    // destructor shuts it down as its last step, after the world is gone.
    if (gLibPhysics) gLibPhysics->Setup(gConfig.enable_visual_debugger != 0);
    cDrawRender::WaitForAllDrawsFinished();
    mZoneState = new (MAP_AI, 0, MEM_PERM) cZoneState;
    CreatePlayerInterfaceObjects(this, mPlayerInterface);
    mWorldPhysics = new (MAP_AI, 0, MEM_PERM) cWorldPhysics;
    if (const cRagdollFactory* ragdolls = mWorldPhysics->GetRagdollFactory())
        dbLog("[PHYSICS] Ragdoll factory: %d of %d files read through the file stream reader, %u bytes\n",
              ragdolls->GetFilesRead(), cRagdollFactory::NUM_KINDS, ragdolls->GetBytesRead());
    mMinigamesAssetManager = new (MAP_AI, 0, MEM_PERM) cMinigamesAssetManager(this);
    mAIManager = new (MAP_AI, 0, MEM_PERM) cAIManager(this);
    mGameServices = new (MAP_AI, 0, MEM_PERM) cGameServices(*this);
    mActorManager = new (MAP_AI, 0, MEM_PERM) cActorManager(this);
    mLayoutObjectManager = new (MAP_AI, 0, MEM_PERM) cLayoutObjectManager(this);
    mZombieManager = new (MAP_AI, 0, MEM_PERM) cZombieManager(this);
    mWorldObjectManager = new (MAP_AI, 0, MEM_PERM) cWorldObjectManager(this);
    mBattleAssetManager = new (MAP_AI, 0, MEM_PERM) cBattleAssetManager(this);
    mLightingManager = new (MAP_RENDER, 0, MEM_PERM) cLightingManager(this);
    mRenderContext = new (MAP_RENDER, 0, MEM_PERM) cSceneRenderContext;
    // The context borrows the scene's particle batch; the destructor takes the pointer back before
    // it deletes the context.
    if (mRenderContext) mRenderContext->mParticleBatch = mParticleBatch;
    mParticleLighting = new (MAP_RENDER, 0, MEM_PERM) cParticleLighting;
    if (mParticleLighting) mParticleLighting->Create();
    mDecalManager = cDecalManager::Create(8192, 1024, 100, 32);
    if (mDecalManager) mDecalManager->SetScene(this);
    // Both sides must exist for the link, so this waits until the decal manager has been created,
    // well after the game services.
    if (mDecalManager && mGameServices) mGameServices->AnswerDecals(*mDecalManager);
    mMissionObjectManager = new (MAP_AI, 0, MEM_PERM) cMissionObjectManager(mAIManager);
    // The AV manager owns the camera director; a scene whose AI manager has none keeps its own.
    if (cAVManager* av = mAIManager ? mAIManager->GetAVManager() : nullptr) {
        // Here the director is borrowed and mOwnCameraDirector is not assigned. The destructor
        // relies on that difference: it deletes through mOwnCameraDirector, and mCameraDirector is
        // just the pointer the rest of the scene uses.
        mCameraDirector = av->GetCameraDirector();
    } else {
        mCameraDirector = mOwnCameraDirector = new (MAP_AI, 0, MEM_PERM) cCameraDirector(this);
    }
    mPropRig = new (MAP_CINEMATIC, 0, MEM_PERM) cCinematicPropRig(this);
    // The director and the rig are passed by pointer at construction, so both have to be settled
    // before this line.
    mCinematicManager = new (MAP_CINEMATIC, 0, MEM_PERM) cCinematicManager(this, mCameraDirector, mPropRig);
    if (mCinematicManager) mCinematicManager->SetLightingManager(mLightingManager);
    mFormation = new (MAP_AI, 0, MEM_PERM) cInitialActorFormation(this);
    mPlayerAttributes = new (MAP_MISC, 0, MEM_PERM) cPlayerAttributes[NUM_PLAYER_ATTRIBUTE_RECORDS];
    mSlotInputs = new (MAP_AI, 0, MEM_PERM) cSlotInputSnapshot(this);
    mSlotButtons = new (MAP_AI, 0, MEM_PERM) cSlotButtonSnapshot(this);
    mEmptyComponent = new (MAP_AI, 0, MEM_PERM) cEmptySceneComponent(this);
    mLevelStartTrigger = new (MAP_AI, 0, MEM_PERM) cLevelStartTrigger(this);
    mZombieMeter = mGameServices ? mGameServices->CreateZombieMeter() : nullptr;
    // The empty parentheses zero the table. It is one array allocation of fixed-size rows, so it
    // is released with a single delete[].
    mUserTable = new (MAP_MISC, 0, MEM_PERM) int32_t[NUM_USER_TABLE_RECORDS][USER_TABLE_RECORD_WORDS]();
    CreateReplayBuffers(LONG_REPLAY_HEAP_SIZE, SHORT_REPLAY_HEAP_SIZE);
    mParticleBlobs = new (MAP_RENDER, 0, MEM_PERM) cParticleBlobManager(NUM_PARTICLE_BLOBS);
    cParticleEffectManager::Instance().SetBlobManager(mParticleBlobs);
    // No effect of an earlier scene plays on into this one; the scene's own effects (those its models
    // bring) start in an empty manager.
    cParticleEffectManager::Instance().ResetAll();
    cParticleEffectManager::RecreateSecondManager();
    // Runs last because it goes through the managers made above. A call from a constructor runs
    // cScene's own Reset, not an override in a derived class.
    Reset();
}

// Takes the scene down in an order set by who still points at whom, not simply in reverse of
// construction. Pointers that other code may still read while the rest goes are set to null right
// after their delete.
cScene::~cScene() {
    // No view keeps drawing a scene that is gone, and the views' camera phantoms go with its world.
    if (cGame* game = cGame::Instance()) {
        for (int32_t i = 0; i < cGame::NUM_VIEWPORTS; ++i) {
            cRenderView* view = game->GetViewport(i);
            // Just the views that show this scene are detached; a view showing the front end keeps
            // its scene.
            if (view != nullptr && view->GetAttachedScene() == this) view->AttachSceneObject(nullptr);
            cCameraLogicEvaluator* logic = view != nullptr ? view->GetCameraLogicEvaluator() : nullptr;
            // The phantoms are released for views showing other scenes too, since
            // CreateCameraPhantoms made them for the viewports without asking what they show. This
            // has to come before the physics world is deleted.
            if (logic != nullptr && mWorldPhysics != nullptr) logic->ReleasePhantoms();
        }
    }
    // The cinematic manager goes first because it was given the camera director, the prop rig and
    // the lighting manager, which are all deleted further down.
    delete mCinematicManager;
    mCinematicManager = nullptr;
    delete mPropRig;
    mPropRig = nullptr;
    delete mGameServices;
    mGameServices = nullptr;
    // The zombies and their renderer belong to the level the AI manager owns: they go first, as on a
    // level change, since set reads still in flight lie in the level's load heap.
    if (mZombieManager != nullptr) mZombieManager->UnloadLevel();
    delete mAIManager;
    // A scene that owns its director gets the same pointer back here and deletes it further down.
    // Otherwise this drops the pointer to a director that has just been destroyed.
    mAIManager = nullptr;
    // The AV manager took its camera director with it.
    mCameraDirector = mOwnCameraDirector;
    delete mActorManager;
    mActorManager = nullptr;
    DestroyPlayerInterfaceObjects(mPlayerInterface);
    delete mLightingManager;
    delete mLayoutObjectManager;
    delete mZombieManager;
    if (mRenderContext) mRenderContext->mParticleBatch = nullptr;
    // The decals' phantoms leave the physics world before it goes.
    delete mDecalManager;
    mDecalManager = nullptr;
    delete mWorldPhysics;
    delete mParticleLighting;
    delete mWorldObjectManager;
    delete mBattleAssetManager;
    delete mMinigamesAssetManager;
    delete mZoneState;
    delete mOwnCameraDirector;
    mOwnCameraDirector = nullptr;
    mCameraDirector = nullptr;
    delete mFormation;
    delete mMissionObjectManager;
    // The records were allocated as an array, so the array form of delete is required.
    delete[] mPlayerAttributes;
    delete mSlotInputs;
    delete mSlotButtons;
    delete mEmptyComponent;
    delete mLevelStartTrigger;
    delete mZombieMeter;
    delete[] mUserTable;
    delete mRenderContext;
    cParticleEffectManager::Instance().ResetAll();
    cParticleEffectManager::DestroySecondManager();
    // The effect manager keeps no pointer to blobs that are gone.
    if (cParticleEffectManager::Instance().GetBlobManager() == mParticleBlobs)
        cParticleEffectManager::Instance().SetBlobManager(nullptr);
    delete mParticleBlobs;
    mParticleBlobs = nullptr;
    // Comes last because the physics world, the decals and the views' phantoms all have to be gone
    // before the library under them stops.
    if (gLibPhysics) gLibPhysics->Shutdown();
}

void cScene::OnBroadcastEvent(const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (cAIManager* ai = GetAIManager()) ai->ForwardBroadcastEvent(envelope, event);
}

// Runs one frame of the game scene. The order is a contract between the managers: lighting and
// cinematics, then AI, zombies and actors, then the physics step between its pre and post calls,
// then effects and decals, and the state runner at the end. A held frame stops early and does
// little more than keep loading alive.
void cScene::Update(float dt) {
    // What the managers read as the scene's time is its clock in seconds, the clock its effects run on.
    mElapsedSeconds = TicksToSeconds(mClock);
    PhysicsLibraryFrameStep();
    // False while the managers and actors do their main update, true from the pre-physics step on.
    // It stays true after this function returns, until the next frame or a Reset clears it.
    mUpdatePhase = false;
    // Happens on the first frame and after a Reset that cleared the runner. Run enters the zone
    // state and also updates it, so in a full frame the runner runs a second time at the end.
    if (!mStateRunner.GetCurrent()) {
        // The zone state is entered before anything else updates.
        mStateRunner.Request(mZoneState);
        mStateRunner.Run();
    }
    cGame* game = cGame::Instance();
    const bool full = RunsFullUpdate();
    // A held frame still lets a cinematic that is playing move on and still serves asynchronous
    // loads; without the latter, a load that the game is waiting for could not finish. The frame
    // is not counted.
    if (!full) {
        if (mCinematicManager && mCinematicManager->GetCurrentCinematic()) mCinematicManager->Update(dt);
        TraceServiceCall("UpdateAsyncLoadManager");
        UpdateAsyncLoadManager();
        return;
    }
    // Read once, before any manager updates, and used for both zombie steps below, so the two
    // agree even if the record changes during the frame.
    bool zombiesMayRun = GetLocalUserRecord(0)->mState == 0;
    CountFrame(dt);
    cLevel* level = cLevel::Instance();
    if (level) {
        // Time on the main menu is summed here with its own scale, because ComputeHour uses this
        // sum on that level in place of the game clock. It has to be advanced before the hour is
        // computed.
        if (level->GetLevelId() == LEVEL_MAIN_MENU) mMainMenuSeconds += MAIN_MENU_TIME_SCALE * dt;
        mHour = ComputeHour();
        cRenderView* main = game ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
        COORD3 cameraPosition = main ? main->GetCamera().mPosition : COORD3(0.0f, 0.0f, 0.0f);
        if (mLightingManager) mLightingManager->Update(cLightingManager::MODE_GAMEPLAY, mHour, cameraPosition);
    }
    if (mCinematicManager) mCinematicManager->Update(dt);
    // Applied after both the lighting manager and the cinematic manager have updated, so the
    // settings used are this frame's.
    if (level && mLightingManager) ApplyLightingSettings();
    mRideableInput.Fill();
    if (mAIManager) mAIManager->Update(dt);
    bool worldLoaded = level && level->IsWorldLoaded();
    // The zombies stand still until the world is loaded, while the minigame assets are loading,
    // and while the local user's record is in a state other than 0.
    if (zombiesMayRun && worldLoaded && mZombieManager &&
        !(mMinigamesAssetManager && mMinigamesAssetManager->IsLoading())) {
        mZombieManager->Update(dt);
    }
    if (mActorManager) mActorManager->Update(dt);
    mUpdatePhase = true;
    // These three calls belong together: the AI manager sets up the step, the world advances by
    // dt, and the AI manager then works with the results. The actors' PostUpdate follows for the
    // same reason.
    if (mAIManager) mAIManager->PrePhysicsUpdate(dt);
    if (mWorldPhysics) mWorldPhysics->Update(dt);
    if (mAIManager) mAIManager->PostPhysicsUpdate(dt);
    if (mActorManager) mActorManager->PostUpdate(dt);
    // Stricter than the zombie update above: a cinematic that hides zombies also stops this step,
    // while the update goes on.
    if (zombiesMayRun && worldLoaded && mZombieManager && !IsBlockingCinematic()) mZombieManager->PopulationStep(dt);
    if (mWorldPhysics) mWorldPhysics->PostStep();
    // Just the first interface object is updated here. The others are driven by the front-end
    // scene through UpdateSubObjects, so they also run in frames where this function returned
    // early.
    if (mPlayerInterface[0]) mPlayerInterface[0]->Update(dt);
    // The grapple escape reads this frame's grapple and input.
    if (mZombieMeter) mZombieMeter->Update(dt);
    if (mAIManager) {
        mAIManager->UpdatePathScheduler(dt);
        mAIManager->UpdateEffects(dt);
    }
    // Effects, render context and decals get the absolute clock, not dt. When the clock stands
    // still their time stands still too, without any extra check.
    float clockSeconds = TicksToSeconds(mClock);
    // Effects start their bursts, repeat and end on the scene's clock.
    cParticleEffectManager::Instance().Update(clockSeconds);
    if (cParticleEffectManager* sceneEffects =
            cParticleEffectManager::GetManager(cParticleEffectManager::SCENE_MANAGER))
        sceneEffects->Update(clockSeconds);
    if (mRenderContext) mRenderContext->SetTime(clockSeconds);
    if (mDecalManager) {
        // The blobs the effects just moved that carry a decal type are the particles the decals test.
        if (mParticleBlobs) mParticleDecalHits.TakeBlobs(*mParticleBlobs);
        cGame* game = cGame::Instance();
        mDecalManager->SetViewFrom(game ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr);
        mDecalManager->Update(clockSeconds, &mParticleDecalHits);
    }
    TraceServiceCall("cScene::RunStateRunner");
    // State changes requested during this frame take effect here, after the managers have
    // finished, so they do not see the state switch halfway through their updates.
    mStateRunner.Run();
}

// The sources are tried in order: a debug hour of 0 or more wins, then a disabled time of day
// gives hour 0, and then comes the clock. The debug hour is returned as set, without being wrapped
// to 24.
float cScene::ComputeHour() const {
    if (cTimeManager::GetDebugHour() >= 0) return static_cast<float>(cTimeManager::GetDebugHour());
    if (gConfig.disable_time_of_day) return 0.0f;
    const cLevel* level = cLevel::Instance();
    // The game clock's total seconds, its running fraction with them, so the light moves on smoothly
    // between whole seconds.
    const cTimeManager* time = mAIManager != nullptr ? mAIManager->GetTimeManager() : nullptr;
    const float seconds = level != nullptr && level->GetLevelId() == LEVEL_MAIN_MENU ? mMainMenuSeconds
                          : time != nullptr                                          ? time->GetTotalSeconds()
                                                                                     : 0.0f;
    // Seconds become hours and wrap at a day: 5400 seconds give 1.5, and 93600 seconds are 26
    // hours and give 2.0.
    return std::fmod(seconds / 3600.0f, 24.0f);
}

// Called by the front-end scene for each top-level scene that is not frozen, not from this scene's
// own Update. Missing objects are skipped.
void cScene::UpdateSubObjects(float dt) {
    // The first object, the interaction-target table, is updated in the main update.
    for (int32_t index : INTERFACE_UPDATE_ORDER) {
        if (mPlayerInterface[index]) mPlayerInterface[index]->Update(dt);
    }
}

// Draws the scene into one view. The view's kind decides how much: kind 1 gets the level's overlay
// pass and the dynamic props, kind 2 leaves out cinematics and decals, kind 4 gets nothing, and
// kind 0 alone gets the scene particles. Work done once a frame hangs on the main view's number
// instead.
void cScene::DrawView(cRenderView& view) {
    const int32_t viewKind = view.GetKind();
    const int32_t number = view.GetViewNumber();
    // Counted before the early returns, so the log also includes draws that were skipped for
    // loading or a movie, and those of kind 4.
    if (number >= 0 && number < MAX_DRAWN_VIEWS) ++mViewDraws[number];
    if (cFEScreenManager* fe = cFEScreenManager::Get(); fe != nullptr && fe->IsLoadingBlocking()) return;
    cGame* game = cGame::Instance();
    if (game && game->IsFrontEndMoviePlaying()) return;
    // The dynamic props, the held ones among them, draw into this view's pass.
    const auto drawProps = [this, &view] {
        cEnvironmentManager* props = mAIManager ? mAIManager->GetEnvironmentManager() : nullptr;
        if (props == nullptr) return;
        cGamePropRenderTarget pass(view, GetElapsedSeconds(), &mPropPassStats);
        tPassLight lights[cPropLightCache::MAX_LIGHTS];
        // CollectLights fills the array and returns how many it wrote. As an argument it is
        // finished before RenderPass starts, so the pass sees the filled array.
        props->RenderPass(pass, lights, pass.CollectLights(lights, cPropLightCache::MAX_LIGHTS));
    };
    if (viewKind == 1) {
        if (cLevel* level = cLevel::Instance()) level->RenderOverlayPass(viewKind);
        // The dynamic props cast into the cascade as the static ones do.
        drawProps();
        return;
    }
    if (viewKind == 4) return;
    // An environment-map face shows the dynamic props around its capture point.
    if (viewKind == 2) drawProps();
    if (viewKind != 2) {
        TraceServiceCall("cScene::RenderEnvironment");
        // The particle shadow texel first; only the main view's draw renders it.
        if (mParticleLighting) mParticleLighting->RenderParticleShadow(*this, view);
        // These three draw before the scene's own members; the AI manager's render leaves them out.
        if (mAIManager) {
            // The order of this list is the drawing order. A manager added here must also be left
            // out of the AI manager's own Render, or it would draw twice.
            for (eAIMember member : {AI_MEMBER_AV_MANAGER, AI_MEMBER_EFFECT_SPAWNER, AI_MEMBER_ENVIRONMENT_MANAGER}) {
                if (cAIInterface* manager = mAIManager->GetMember(member)) manager->Render(viewKind);
            }
            drawProps();
        }
    }
    // Field order, with the tenth and eleventh swapped.
    for (int32_t i = 0; i < NUM_PLAYER_INTERFACE_OBJECTS; ++i) {
        // Step 9 draws object 10 and step 10 draws object 9; any other step draws the object with
        // its own number.
        int32_t index = i == 9 ? 10 : i == 10 ? 9 : i;
        if (mPlayerInterface[index]) mPlayerInterface[index]->Render(viewKind);
    }
    if (mWorldPhysics) mWorldPhysics->Render(viewKind);
    if (mAIManager) {
        mAIManager->Render(viewKind);
        // The debug text is left out while logging is silenced.
        if (!gFinal) mAIManager->WriteDebugText(viewKind);
    }
    // The zombie pass runs once a frame from the main view's draw, with this frame's cameras: the main
    // view first, then the cascades and the other views that draw zombies, each into its own pass.
    if (number == cRenderView::MAIN_VIEW && cLevel::Instance() && mZombieManager &&
        !(mCinematicManager && mCinematicManager->IsCinematicPlaying("Choppers_Scene01"))) {
        // Room for the largest possible number of views. CollectRenderViews fills the front of the
        // array and returns the count, so Render must not read past that.
        cRenderView* views[cRenderView::NUM_VIEWS];
        // Zombies stained or wearing the face decal draw through the decal layers.
        if (mDecalManager) mDecalManager->BindZombieLayers(mZombieManager->GetRenderer());
        // The layers are bound just before this call because the renderer uses them in the passes
        // drawn here. The whole pass is left out while the named cinematic plays.
        mZombieManager->Render(views, mZombieManager->CollectRenderViews(views, cRenderView::NUM_VIEWS));
    }
    // The stands' sprite sheets are redrawn once a frame, with the main view's turn, while the level runs
    // (the lit programs read the scene's constants, which a level still loading does not set).
    if (number == cRenderView::MAIN_VIEW)
        if (cLevel* level = cLevel::Instance();
            level != nullptr && level->IsWorldLoaded() && level->GetSpriteCrowd() != nullptr)
            level->GetSpriteCrowd()->Render(number);
    // The actors visible in this pass draw into it.
    if (mActorManager) mActorManager->DrawView(view);
    if (viewKind != 2) {
        if (mCinematicManager) mCinematicManager->Render(viewKind);
        if (mDecalManager) mDecalManager->Render(view);
    }
    // The effects of both managers, seen from the view's camera on the scene's clock.
    if (viewKind == 0) DrawSceneParticles(TicksToSeconds(mClock), view.GetCamera());
}

// Writes the views that were drawn with their counts on one line, such as " 0 (1200) 3 (1200)",
// and then the totals of the prop passes. Views with a count of 0 are left out.
void cScene::LogViewDraws() const {
    char line[512];
    int32_t length = std::snprintf(line, sizeof(line), "Scene: drawn into views");
    for (int32_t view = 0; view < MAX_DRAWN_VIEWS; ++view) {
        // snprintf returns the length the text would have needed, which can pass the end of the
        // buffer. If length reaches 515 with 512 bytes, the remaining views are skipped; otherwise
        // the size left would wrap round to a huge unsigned number. The text already written stays
        // terminated and is logged cut short.
        if (mViewDraws[view] == 0 || length < 0 || length >= static_cast<int32_t>(sizeof(line))) continue;
        length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " %d (%d)", view,
                                mViewDraws[view]);
    }
    dbLog("%s\n", line);
    const tPropPassStats& props = mPropPassStats;
    dbLog("Prop pass: %d props drawn in %d main-view passes, %d of them held, at most %d in one pass; %d drawn in %d "
          "shadow-cascade passes, %d in %d environment-map faces\n",
          props.mDrawn, props.mMainPasses, props.mHeldDrawn, props.mMostInAPass, props.mShadowDrawn,
          props.mShadowPasses, props.mFaceDrawn, props.mFacePasses);
}

void cScene::PreRender() {
    if (cFEScreenManager* fe = cFEScreenManager::Get(); fe != nullptr && fe->IsLoadingBlocking()) return;
    cGame* game = cGame::Instance();
    if (game && game->IsFrontEndMoviePlaying()) return;
    // The actors are lit by the scene constants a loaded world gives (its key light, its shadow
    // cascades): between one level's shutdown and the next one's load there is nothing to draw them in.
    const cLevel* level = cLevel::Instance();
    if (level == nullptr || !level->IsWorldLoaded()) return;
    // The context may be null, and the enabled flag is then passed as false. PreRender comes
    // before Render for the whole set of actors, and the debug text is queued after both.
    if (mActorManager) {
        mActorManager->PreRender(mRenderContext, mRenderContext && mRenderContext->IsEnabled());
        mActorManager->Render(mRenderContext);
        // The actors' development displays queue their text for this frame.
        mActorManager->DrawDebug();
    }
}

void cScene::PostRender(int32_t viewKind) {
    if (mCinematicManager) mCinematicManager->PostRender(viewKind);
}

// Clears input in both places that hold it: the scene's own records and the controller inputs kept
// with the actors. Clearing one alone would leave the other with old presses.
void cScene::ClearInputs() {
    ClearInputActionRecords();
    if (mActorManager) mActorManager->ClearControllerInputs();
}

void cScene::ClearInputActionRecords() {
    for (auto& device : mInputRecords) {
        for (tInputActionRecord& record : device) record = tInputActionRecord{};
    }
}

// Kind 1 asks for the local player; other kinds, and a missing player, give the origin, so callers
// cannot tell failure from a real point at (0, 0, 0). For a player at height 2.0 the point is at
// 3.54 while the viewport is frozen. Otherwise it is 0.6 above his proxy, or at 2.6 if he has
// none.
COORD3 cScene::GetFocusPoint(int32_t kind) {
    COORD3 zero(0.0f, 0.0f, 0.0f);
    if (kind != 1 || !mActorManager) return zero;
    cPlayerActor* actor = mActorManager->GetPlayer(mLocalUserPlayer);
    if (!actor) return zero;
    COORD3 position = actor->GetPosition();
    cGame* game = cGame::Instance();
    if (game && game->IsViewportFrozen()) return position + COORD3(0.0f, 1.54f, 0.0f);
    if (actor->mProxy) return actor->mProxy->GetPosition() + COORD3(0.0f, 0.6f, 0.0f);
    return position + COORD3(0.0f, 0.6f, 0.0f);
}

COORD3 cScene::GetCameraFocusPoint(int32_t) {
    const cPlayerActor* actor = mActorManager != nullptr ? mActorManager->GetPlayer(mLocalUserPlayer) : nullptr;
    if (actor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    // A player inside a ball is looked at where the ball rolls, whether the ball holds him already or only
    // the attach event put him in it: his own place follows the ball only through his rolling animation
    // state.
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const cDynamicProp* ball = status.mAttachedRollable.Get();
    // The attached ball is asked first and the one from the attach event fills in when there is
    // none. A ball's centre is returned as it is, without the height added for a player on foot.
    if (ball == nullptr) ball = status.mEvents.mMobileProp.Get();
    if (ball != nullptr) return ball->GetWorldMatrix().GetTranslation();
    return actor->GetPosition() + COORD3(0.0f, CAMERA_FOCUS_HEIGHT, 0.0f);
}

COORD3 cScene::GetReplayCameraPosition() const {
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    return main != nullptr ? main->GetCamera().mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

float cScene::GetReplayFieldOfView() const {
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    // 45 degrees is also the value ResetDebugCamera sets, so a replay without a main view gets the
    // scene's usual default.
    return main != nullptr ? main->GetClampedFieldOfView() : 45.0f;
}

// Brings the scene back to its starting state. The flags in mFlags choose how far it goes, so
// PrepareReset must store them first. The physics world is initialised before the AI, actors and
// zombies are reset, since they work in that world.
void cScene::Reset() {
    TraceServiceCall("cScene::Reset");
    uint32_t oldFlags = mFlags;
    // The flags serve one reset. They are replaced at once with the level-change flag, so a later
    // Reset that nobody prepared does the full version, and the code below has to use the saved
    // oldFlags.
    mFlags = RESET_LEVEL_CHANGE;
    // Without the keep flag the runner forgets its state, and the next Update finds none and
    // enters the zone state again.
    if (!(oldFlags & RESET_KEEP_ZONE_STATE)) {
        mStateRunner.Reset();
        if (mLevelStartTrigger) mLevelStartTrigger->Clear();
    }
    if (mUserTable) {
        for (int32_t i = 0; i < NUM_USER_TABLE_RECORDS; ++i) {
            for (int32_t& word : mUserTable[i]) word = 0;
        }
    }
    if (mCameraDirector) mCameraDirector->Reset();
    if (mCinematicManager) mCinematicManager->StopCinematic();
    if (mWorldPhysics) mWorldPhysics->Init();
    // The phantoms live in the physics world, so they are made after Init and not before it.
    CreateCameraPhantoms();
    if (mAIManager) mAIManager->Init();
    if (mActorManager) mActorManager->ResetActors();
    if (mZombieManager) mZombieManager->Reset();
    if (mMissionObjectManager) mMissionObjectManager->Reset(oldFlags);
    if (mFormation) mFormation->Reset();
    if (mZombieMeter) mZombieMeter->Reset();
    ClearInputs();
    for (cInterface* object : mPlayerInterface) {
        if (object) object->Reset();
    }
    // A reset within the same level skips this part and so keeps the frame count, the scene clock,
    // the replay buffers and the player attributes.
    if (oldFlags & RESET_LEVEL_CHANGE) {
        BaseReset();
        if (mRenderContext) mRenderContext->ResetFrameState();
        if (mPlayerAttributes) {
            for (int32_t i = 0; i < NUM_PLAYER_ATTRIBUTE_RECORDS; ++i) mPlayerAttributes[i].Init();
        }
    }
    ResetDebugCamera();
    mUpdatePhase = false;
}

// Makes the camera phantoms of each viewport in this scene's world; the destructor releases them
// through the same walk. Without a game or a physics world there is nothing to make them for.
void cScene::CreateCameraPhantoms() {
    cGame* game = cGame::Instance();
    if (game == nullptr || mWorldPhysics == nullptr) return;
    for (int32_t i = 0; i < cGame::NUM_VIEWPORTS; ++i) {
        cRenderView* view = game->GetViewport(i);
        if (cCameraLogicEvaluator* logic = view != nullptr ? view->GetCameraLogicEvaluator() : nullptr)
            logic->CreatePhantoms(this);
    }
}

// The way to ask for a reset with chosen flags. For a level change the level's managers are shut
// down and told of the end before Reset runs, so that Reset works on managers that have let go of
// the old level.
void cScene::PrepareReset(uint32_t flags) {
    TraceServiceCall("cScene::PrepareReset");
    if (mCinematicManager && mCinematicManager->GetCurrentCinematic()) mCinematicManager->StopCinematic();
    mFlags = flags;
    if (flags & RESET_LEVEL_CHANGE) {
        if (mAIManager) {
            // The shutdown comes before the end-of-level notice here, while EndLevel makes the
            // same two calls the other way round. Both orders should be kept in mind when a
            // manager's handling of either call changes.
            mAIManager->ShutdownLevelManagers();
            // The environment manager knows the level is going while the managers hear of its end.
            cEnvironmentManager* environment = mAIManager->GetEnvironmentManager();
            if (environment) environment->SetLevelUnloading(true);
            mAIManager->NotifyEndOfLevel();
            if (environment) environment->SetLevelUnloading(false);
        }
    }
    Reset();
    // Asks the parameter and not mFlags, because Reset has replaced mFlags by now. Decals are
    // cleared on a level change alone, so a reset within the level leaves them.
    if ((flags & RESET_LEVEL_CHANGE) && mDecalManager) {
        mDecalManager->ClearAll();
        mDecalManager->ResetTransientState();
    }
    mFlags &= ~(RESET_KEEP_ZONE_STATE | RESET_0X10 | RESET_MISSION_CASES);
}

void cScene::ResetDebugCamera() {
    mDebugPosition = COORD3(0.0f, 0.0f, 0.0f);
    mDebugNear = 0.2f;
    mDebugOffsetPosition = COORD3(0.0f, 0.0f, 0.0f);
    mDebugFieldOfView = 45.0f;
}

// Makes a prop from a creation request, or returns null when a manager or the item definition is
// missing or the environment manager makes none. The velocity in the request counts for type 4
// alone; for other types it is ignored.
cDynamicProp* cScene::CreateItem(const cPropCreationRequestBroadcastEvent& request) {
    cAIManager* ai = GetAIManager();
    if (!cItemManager::Instance() || !ai || !request.mParams.mItemDefinition) return nullptr;
    cEnvironmentManager* environment = ai->GetEnvironmentManager();
    cDynamicProp* prop = environment ? environment->HandleItemCreationRequestEx(request) : nullptr;
    if (prop && request.mType == 4) prop->SetLinearVelocity(request.mLinearVelocity);
    return prop;
}

void cScene::ShutdownLevelManagers() {
    if (mAIManager) mAIManager->ShutdownLevelManagers();
}

// Ends the level without resetting the scene: mFlags, the physics world and the zombies are left
// as they are. The actors' status is reset after the managers have shut down, so they can still
// read it while they do.
void cScene::EndLevel() {
    if (mCinematicManager && mCinematicManager->GetCurrentCinematic()) mCinematicManager->StopCinematic();
    if (mAIManager) {
        mAIManager->NotifyEndOfLevel();
        mAIManager->ShutdownLevelManagers();
    }
    if (mActorManager) {
        for (int32_t i = 0; i < NUM_ACTORS; ++i) {
            if (cGameActor* actor = mActorManager->GetActor(i)) actor->GetStatusInfo().Reset();
        }
    }
}

void cScene::StopTimedEffectsOf(const cPhysicsObject* body) {
    cEffectSpawner* spawner = mAIManager != nullptr ? mAIManager->GetEffectSpawner() : nullptr;
    // The owner is only compared with what the slots follow, never read.
    if (spawner != nullptr && body != nullptr) spawner->StopEffectsOnProp(static_cast<const cProp*>(body->mOwner));
}

// Lighter than Reset: it stops the cinematic, tells the AI manager and resets the actors, but
// leaves the physics world, zombies, inputs and clock alone.
void cScene::ResetGameplay() {
    TraceServiceCall("cScene::ResetGameplay");
    if (mCinematicManager && mCinematicManager->GetCurrentCinematic()) mCinematicManager->StopCinematic();
    if (mAIManager) {
        mAIManager->OnProfileReset();
        mAIManager->OnLevelTransitionFinishing();
    }
    if (mActorManager) mActorManager->ResetActors();
}

// Decides which player the local controller drives. In an online session with local player 2 and
// controller 1, actor 0 first gets 1 and then -1, player 2 gets 1, and after the loop player 2
// alone counts as locally controlled. Without game data the controller is -1.
void cScene::RefreshPlayerOwnership() {
    if (!mActorManager) return;
    const cGameData* data = cGameData::Instance();
    const int32_t controller = data ? data->GetControllerIndex() : -1;
    cGameActor* first = mActorManager->GetActor(0);
    if (first) first->mControllerIndex = controller;
    if (GetConnectedMesh()) {
        // Actor 0 loses the controller before the local player receives it. The order matters when
        // the local player is player 0: reversed, he would end with -1.
        if (first) first->mControllerIndex = -1;
        if (cPlayerActor* local = GetPlayer(mLocalUserPlayer)) local->mControllerIndex = controller;
        for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
            if (cPlayerActor* player = GetPlayer(i)) player->mNotLocallyControlled = true;
        }
        if (cPlayerActor* local = GetPlayer(mLocalUserPlayer)) local->mNotLocallyControlled = false;
        return;
    }
    // Offline, the controller index itself decides: a player with -1 is not locally controlled,
    // and one with a controller is.
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        if (cPlayerActor* player = GetPlayer(i)) player->mNotLocallyControlled = player->mControllerIndex == -1;
    }
}

cPlayerActor* cScene::GetPlayer(int32_t index) const {
    return mActorManager && IsValidPlayerIndex(index) ? mActorManager->GetPlayer(index) : nullptr;
}

cNPCActor* cScene::GetNPC(int32_t index) const { return mActorManager ? mActorManager->GetNPC(index) : nullptr; }

cGameActor* cScene::GetPlayerOrNPC(int32_t index, int32_t mode) const {
    if (mode == 0) return GetPlayer(index);
    if (mode == 1) return GetNPC(index);
    return nullptr;
}

cPlayerAttributes* cScene::GetPlayerAttributes(int32_t index) const {
    return mPlayerAttributes && IsValidPlayerIndex(index) ? &mPlayerAttributes[index] : nullptr;
}

void cScene::SetLocalUserPlayer(int32_t index) {
    // An index out of range is ignored and the previous local player stays.
    if (index < 0 || index > 3) return;
    mLocalUserPlayer = index;
}

bool cScene::RunsFullUpdate() const {
    const cGame* game = cGame::Instance();
    const bool halted = game && game->IsGameHalted();
    const bool bulkBusy = mAIManager && mAIManager->GetBulkActorAIManager().IsBusy();
    cFEScreenManager* fe = cFEScreenManager::Get();
    const bool loading = fe != nullptr && fe->IsLoadingBlocking();
    // When nothing is loading, the game runs unless it is halted. While a blocking load is up it
    // runs just when the bulk actor AI is busy, and then even if the game is halted, so that this
    // work can finish.
    return (!loading && !halted) || (loading && bulkBusy);
}

bool cScene::IsCinematicActive() const { return mCinematicManager && mCinematicManager->GetCurrentCinematic(); }

bool cScene::IsExclusiveCinematic() const {
    cCinematic* cinematic = mCinematicManager ? mCinematicManager->GetCurrentCinematic() : nullptr;
    return cinematic && cinematic->mExclusive;
}

// The answer comes from the cinematic's mHideZombies flag, not from its mExclusive flag, which
// IsExclusiveCinematic reads. A cinematic can be active and give false here.
bool cScene::IsBlockingCinematic() const {
    cCinematic* cinematic = mCinematicManager ? mCinematicManager->GetCurrentCinematic() : nullptr;
    return cinematic && cinematic->mHideZombies;
}

void cScene::OnObjectRemoved(void* object) {
    if (mAIManager) mAIManager->OnObjectRemoved(object);
    if (mZombieManager) mZombieManager->OnObjectRemoved(object);
}

// ---- Front-end scene ----

int32_t ChooseFrontEndRandomSeed() {
    // A configured seed other than 0 makes runs repeatable; 0 means that the system time supplies
    // the seed.
    if (gConfig.random_seed != 0) return gConfig.random_seed;
    // The mask keeps the low 31 bits of the time, the part that changes fastest, and the result is
    // not negative after the cast.
    return static_cast<int32_t>(files::GetSystemTimeAsFileTime() & 0x7FFFFFFFu);
}

cFrontEndScene::cFrontEndScene() {
    mRandomSeed = ChooseFrontEndRandomSeed();
    // One seed starts the C library's generator, the game's streams and the render stream, so a
    // single number is enough to repeat a run's random sequences.
    std::srand(static_cast<unsigned>(mRandomSeed));
    SeedAllRandWith(static_cast<uint32_t>(mRandomSeed));
    // The render library's own stream starts where stream 1 does, so render work never moves stream 1.
    SeedRenderRand(static_cast<uint32_t>(mRandomSeed));
    Reset();
}

void cFrontEndScene::Reset() {
    BaseReset();
    mPlayerDetailMode = false;
    mOverlaySettings[0] = 1;
    mOverlaySettings[1] = 0;
    mOverlaySettings[2] = 5;
}

// The front end's frame. It does not ask whether the game is halted, so menus, debug input and the
// interface objects of the game scene go on while cScene::Update is cut short.
void cFrontEndScene::Update(float dt) {
    TraceServiceCall("cFrontEndScene::Update");
    // The menu is opened by the check and then takes its input step in the same frame; neither is
    // part of a final build.
    CheckDebugInput();
    FollowPlayControllerState();
    // The front end runs on the frame's own time, held game or not: its movie plays on.
    cFESystem::Update(GetElapsedSeconds());
    if (!gFinal) UpdateDebugMenu();
    UpdateSubObjects(dt);
    CountFrame(dt);
    // The minigame assets are updated from here, so their loading moves on in held frames too.
    // cScene::Update keeps the zombies waiting until that loading is done.
    if (cGame* game = cGame::Instance()) {
        if (cScene* scene = game->GetGameScene()) {
            if (cMinigamesAssetManager* minigames = scene->GetMinigamesAssetManager()) minigames->Update(dt);
        }
    }
}

void cFrontEndScene::UpdateSubObjects(float dt) {
    cGame* game = cGame::Instance();
    if (!game) return;
    for (int32_t i = 0; i < 2; ++i) {
        cSceneBase* scene = game->GetTopLevelObject(i);
        // The front-end scene skips itself; without that check this function would call itself
        // without end. A frozen scene's objects are left alone.
        if (scene && scene != this && !scene->IsFrozen()) scene->UpdateSubObjects(dt);
    }
}

void cFrontEndScene::RenderPass(int32_t) {
    if (mPlayerDetailMode) {
        static const char* const kLines[] = {"-- PLAYER DETAIL MODE ON --", "Left/Right: Cycle Players",
                                             "Up/Down: Detail Amount", "R1: Toggle Player Filter"};
        // One height per text line, 0.025 apart; this table and kLines must keep four entries each
        // to match the loop below.
        static const float kY[] = {0.03f, 0.055f, 0.08f, 0.105f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int32_t i = 0; i < 4; ++i) cDebugRender::DrawScreenText(0.45f, kY[i], white, 1.0f, kLines[i]);
    }
    // The front end's screens, over the level the views drew.
    cFESystem::Render();
}

// ---- Shared helpers ----

const char* GetPlayerTag(int32_t index) {
    // The table has five entries, for owner indices 0 to 4, so IsValidOwnerIndex must not accept
    // more than that. An invalid index gives an empty string and not null, so the result can go
    // straight into a format call.
    static const char* const kTags[] = {"U1", "U2", "U3", "U4", "UN"};
    return IsValidOwnerIndex(index) ? kTags[index] : "";
}

// The caller's alpha is kept for every index. Index 4 is black, and an index outside the table
// gets white.
COORD4 GetPlayerDebugColour(int32_t index, float alpha) {
    switch (index) {
        case 0: return COORD4(1.0f, 0.25f, 0.25f, alpha);
        case 1: return COORD4(0.25f, 0.25f, 1.0f, alpha);
        case 2: return COORD4(0.0f, 1.0f, 0.0f, alpha);
        case 3: return COORD4(1.0f, 1.0f, 0.0f, alpha);
        case 4: return COORD4(0.0f, 0.0f, 0.0f, alpha);
        default: return COORD4(1.0f, 1.0f, 1.0f, alpha);
    }
}

char GetOwnerKindLetter(int32_t kind) {
    switch (kind) {
        case 0: return 'N';
        case 1: return 'P';
        case 2: return 'I';
        default: return '*';
    }
}

const char* GetRoutingModeName(int32_t mode) { return cBroadcastEvent::GetModeName(mode); }

// Gives 0 to n - 1 from stream 0: a draw of 17 with n = 5 gives 2. For n of 0 or less it returns 0
// without a draw, while n = 1 also returns 0 but moves the stream on. Code that must repeat a
// sequence has to respect that difference.
int32_t RandomInt(int32_t n) {
    if (n <= 0) return 0;
    return static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(n));
}

// The high end is left out: 3 and 7 give 3, 4, 5 or 6. An empty or reversed range returns low and
// takes no number from the stream. The distance between the ends must fit in an int32_t.
int32_t RandomIntRange(int32_t low, int32_t high) {
    if (high <= low) return low;
    return low + RandomInt(high - low);
}

// Scales a draw from stream 0 to the range: a draw of 0 gives 0, and a draw of RandMax(0) gives
// maximum itself, so unlike RandomInt the upper end can occur.
float RandomFloat(float maximum) { return static_cast<float>(Rand(0)) / static_cast<float>(RandMax(0)) * maximum; }

float RandomFloatRange(float minimum, float maximum) {
    float range = maximum - minimum;
    // A range that is empty, reversed or vanishingly small returns minimum and takes no number
    // from the stream. Otherwise 2 and 6 with a draw halfway up give 4.
    if (range < 1e-20f) return minimum;
    return minimum + static_cast<float>(Rand(0)) / static_cast<float>(RandMax(0)) * range;
}

// ---- Event references ----

cEventReferences* GetEventReferences(cScene* scene) { return scene ? scene->GetEventReferences() : nullptr; }

cGameActor* cSceneEventReferences::GetPlayer(int32_t index) {
    cActorManager* actors = mScene ? mScene->GetActorManager() : nullptr;
    // Checked here so that a peer's index never reaches the actor manager's assertion.
    if (!actors || index < 0 || index >= MAX_USER_PLAYERS) return nullptr;
    return actors->GetPlayer(index);
}

cGameActor* cSceneEventReferences::GetNPC(int32_t slot) {
    cActorManager* actors = mScene ? mScene->GetActorManager() : nullptr;
    // The slot counts from the first NPC, not from the first actor, and is checked against the
    // number of NPC slots before the manager sees it.
    if (!actors || slot < 0 || slot >= NUM_NPC_SLOTS) return nullptr;
    return actors->GetNPC(slot);
}

// The reverse of GetPlayer and GetNPC: players fill the first MAX_USER_PLAYERS actor indices and
// the NPCs follow. The actor at index MAX_USER_PLAYERS + 2 gives slot 2 with isNPC true. An
// unknown or null actor gives -1 with isNPC false, so callers must test the slot first.
int32_t cSceneEventReferences::GetActorSlot(const cGameActor* actor, bool& isNPC) {
    isNPC = false;
    cActorManager* actors = mScene ? mScene->GetActorManager() : nullptr;
    int32_t index = actors && actor ? actors->GetActorIndex(actor) : -1;
    if (index < 0) return -1;
    if (index < MAX_USER_PLAYERS) return index;
    isNPC = true;
    return index - MAX_USER_PLAYERS;
}

cZombieInfo* cSceneEventReferences::GetZombieInfo(int32_t index) {
    const cZombieManager* zombies = mScene ? mScene->GetZombieManager() : nullptr;
    return zombies ? zombies->ResolveZombieIndex(index) : nullptr;
}

// 0xFFFF stands for no zombie. It is returned for null, and also when no zombie manager is there
// to confirm the index.
int32_t cSceneEventReferences::GetZombieIndex(const cZombieInfo* zombie) {
    if (!zombie) return 0xFFFF;
    const cZombieManager* zombies = mScene ? mScene->GetZombieManager() : nullptr;
    const int32_t index = zombie->GetZombieIndex();
    // The index is looked up again and must lead back to the same zombie. One whose stored index
    // now belongs to another, or to none, is reported as no zombie, so the index does not name the
    // wrong one.
    return zombies && zombies->ResolveZombieIndex(index) == zombie ? index : 0xFFFF;
}

cDynamicProp* cSceneEventReferences::GetPropByInstanceId(int32_t id) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    cProp* prop = environment && id != -1 ? environment->GetPropByInstanceId(id) : nullptr;
    // A prop found under the id may be of another kind; AsDynamicProp then decides, and the caller
    // gets null when it gives none. An id of -1 is turned away before the lookup, matching what
    // GetPropInstanceId returns when there is no environment manager.
    return prop ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

int32_t cSceneEventReferences::GetPropInstanceId(const cDynamicProp* prop) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    return environment ? environment->GetInstanceIdOfProp(prop) : -1;
}

// This getter and those below cast by position without a check at run time. The index constants
// must therefore match the order in which CreatePlayerInterfaceObjects fills the array; a changed
// order would give a pointer of the wrong type. An empty entry comes back as null.
cPlayerInterface* cScene::GetPlayerInterface() const { return static_cast<cPlayerInterface*>(mPlayerInterface[PLAYER_INTERFACE_OBJECT_INDEX]); }

cPlayerTargetFinder* cScene::GetTargetFinder() const {
    return static_cast<cPlayerTargetFinder*>(mPlayerInterface[TARGET_FINDER_OBJECT_INDEX]);
}

cBossMinigameInterface* cScene::GetBossMinigameInterface() const {
    return static_cast<cBossMinigameInterface*>(mPlayerInterface[BOSS_MINIGAME_OBJECT_INDEX]);
}

cKCCrankGameInterface* cScene::GetKCCrankGameInterface() const {
    return static_cast<cKCCrankGameInterface*>(mPlayerInterface[KC_CRANK_OBJECT_INDEX]);
}

cBlobWiggleGameInterface* cScene::GetBlobWiggleGameInterface() const {
    return static_cast<cBlobWiggleGameInterface*>(mPlayerInterface[BLOB_WIGGLE_OBJECT_INDEX]);
}

cDivaIceGameInterface* cScene::GetDivaIceGameInterface() const {
    return static_cast<cDivaIceGameInterface*>(mPlayerInterface[DIVA_ICE_OBJECT_INDEX]);
}

cDivaWireGameInterface* cScene::GetDivaWireGameInterface() const {
    return static_cast<cDivaWireGameInterface*>(mPlayerInterface[DIVA_WIRE_OBJECT_INDEX]);
}

cDivaFireworksGameInterface* cScene::GetDivaFireworksGameInterface() const {
    return static_cast<cDivaFireworksGameInterface*>(mPlayerInterface[DIVA_FIREWORKS_OBJECT_INDEX]);
}

cKCMinigameInterface* cScene::GetKCMinigameInterface() const {
    return static_cast<cKCMinigameInterface*>(mPlayerInterface[KC_MINIGAME_OBJECT_INDEX]);
}
