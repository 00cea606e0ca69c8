// The game object: construction of its viewports and targets, the frame update and render in their
// fixed steps, viewport suspension, the network-event switches and the dispatch of broadcast events.
#include "source/common/core/game.h"

#include <cmath>
#include <cstring>
#include <new>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiostore.h"
#include "library/frontendlib/common/femanager.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfileloadqueue.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/inputdevice.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/backendmoviemanager.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/shaderconstantvariationmap.h"

cGame* cGame::mInstance = nullptr;
float gMinFrameStep = 0.0f;
float gMaxFrameStep = 0.05f;

namespace {

constexpr int32_t BACK_BUFFER_WIDTH = 1280;
constexpr int32_t BACK_BUFFER_HEIGHT = 720;
constexpr int32_t FORMAT_COLOUR = 20;
// The scene colour: four half-float channels where the device can render to them.
constexpr int32_t FORMAT_HDR = 19;
constexpr int32_t FORMAT_HDR_FALLBACK = 0;
constexpr int32_t FORMAT_DEPTH = 25;
// The render targets the game object fills (graphics start-up names them and their viewports).
constexpr int32_t RT_OFFSCREEN_FE = 21;
constexpr int32_t RT_OFFSCREEN_WATCH = 22;
constexpr int32_t RT_128X64_FIRST = 23;
constexpr int32_t RT_ZPREPASS = 41;
constexpr int32_t RT_HDR = 57;
// The overlays' render target: the full-screen movie draws on its viewport 0.
constexpr int32_t DEFAULT_RENDER_TARGET = 84;
// The draw mode the front end's movie players open with.
constexpr int32_t FRONTEND_MOVIE_DRAW_MODE = 1;
constexpr int32_t RT_CUBE_MAP_FIRST = 8;
constexpr int32_t RT_CUBE_MAP_LAST = 19;
constexpr int32_t NUM_CASCADES = 4;
constexpr int32_t LEVEL_CASCADE_TILE_SIZE = 1024;
constexpr int32_t FALLBACK_CASCADE_TILE_SIZE = 32;
constexpr const char* kNoIsoSerial = "No ISO Serialization Data";
constexpr const char* MAIN_VIEW_MARKER = "Main view";

// The cascades' near and far distances, viewports 0 to 3.
constexpr float kCascadeRanges[NUM_CASCADES][2] = {{0.1f, 4.0f}, {3.5f, 12.5f}, {12.0f, 40.0f}, {39.5f, 5000.0f}};
constexpr int32_t ENVIRONMENT_MAP_VIEW = 4;
constexpr int32_t FIRST_OBJECT_VIEW = 5;
constexpr int32_t LAST_OBJECT_VIEW = 13;
constexpr int32_t OBJECT_VIEW_TARGET_OFFSET = 37;
constexpr int32_t OBJECT_VIEW_SIZE = 64;
constexpr int32_t FOLLOWER_VIEW = 15;
constexpr int32_t FOLLOWER_RENDER_TARGET = 58;
constexpr int32_t MIRROR_VIEW = 16;
constexpr int32_t MIRROR_RENDER_TARGET = 20;
constexpr int32_t SECOND_FULL_VIEW = 17;
// Unless a view's construction says otherwise, its camera record in its viewport.
constexpr int32_t VIEW_CAMERA_INDEX = 2;

cCSMRenderView* Cascade(cRenderView* view) {
    return view != nullptr && view->GetKind() == 1 ? static_cast<cCSMRenderView*>(view) : nullptr;
}

// After the managers have made their default-pool resources again (priority 1).
constexpr int32_t GAME_DEVICE_RESET_PRIORITY = 2;

void OnDeviceReset(void*) {
    cGame* game = cGame::Instance();
    if (!game) return;
    if (cRenderView* cubeMap = game->GetViewport(ENVIRONMENT_MAP_VIEW)) cubeMap->RecreateResources();
}

// Viewport 0 of the shadow cascades and of render target 20 draws mirrored: the draw side flips the cull
// mode around its nodes.
constexpr int32_t MIRRORED_RENDER_TARGETS[] = {1, 2, 3, 4, 20};

// The sampler scene code remembers is bound while the scene target draws and taken away after it, so
// the targets drawn before can still render into its texture.
void BeforeSceneTargetDraw(int32_t) { cDrawRender::RestoreRememberedSampler(); }
void AfterSceneTargetDraw(int32_t) { cDrawRender::ClearRememberedSampler(); }

void LogNetworkSwitch(const char* line) {
    dbLog("****************************************\n");
    dbLog("%s", line);
    dbLog("****************************************\n");
}

float MillisecondsSince(tTicks start) { return TimerDeltaSeconds(start, ReadTimer()) * 1000.0f; }

// A render target's colour and depth textures; with neither the target is not drawn.
void SetRenderTargetTextures(int32_t target, int32_t colour, int32_t depth) {
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetRenderTargetInfo(target, 0, colour);
    render.SetRenderTargetTexture(target, depth);
}

void ClearRenderTargetTextures(int32_t target) { SetRenderTargetTextures(target, NO_RENDER_TARGET, NO_RENDER_TARGET); }

}  // namespace

// ---- Construction ----

cGame::cGame() {
    // The queue outlives the game object, which is made once a process (tests make it again).
    if (!cFileSystem::GetAsyncFileLoadQueue()) cFileSystem::CreateAsyncFileLoadQueue(32, 4, 0);
    mCatchUpFrames = -1;
    mVariationMap = new (MAP_RENDER, 0, MEM_PERM) cShaderConstantVariationMap;
    if (mVariationMap != nullptr) mVariationMap->LoadFile();
    CreateRenderViews();
    mCurrentViewport = NO_VIEWPORT;
    // The movies: full-screen ones from the front end's queue, and up to five into render targets.
    cFrontendMovieManager::Create(FRONTEND_MOVIE_DRAW_MODE);
    mBackendMovies = new (MAP_RENDER, 0, MEM_PERM)
        cBackendMovieManager(cBackendMovieManager::FIRST_TARGET, cBackendMovieManager::LAST_TARGET);

    cSubmitRender& render = cSubmitRender::Instance();
    const bool halfFloat = (render.GetCapsSummary() & cHWRender::CAPS_RENDER_TO_A16B16G16R16F) != 0;
    // The scene's targets are the back buffer's size and follow it through a reset: drawn at a fixed size
    // they cost a large back buffer's fill at a small one, and are stretched at any other.
    const graphics::tPresentParameters& present = render.GetPresentParameters();
    const int32_t width =
        present.mBackBufferWidth > 0 ? static_cast<int32_t>(present.mBackBufferWidth) : BACK_BUFFER_WIDTH;
    const int32_t height =
        present.mBackBufferHeight > 0 ? static_cast<int32_t>(present.mBackBufferHeight) : BACK_BUFFER_HEIGHT;
    mMainColourTarget = render.CreateRenderTarget(width, height, halfFloat ? FORMAT_HDR : FORMAT_HDR_FALLBACK, 0, 0, 0);
    gMainTargetHandle = mMainColourTarget;
    mMSAADepthTarget = render.CreateDepthStencilTarget(width, height, FORMAT_DEPTH, 0, 0, 0, "cGame::mMSAADepthTarget");
    mTarget512x256 = render.CreateRenderTarget(512, 256, FORMAT_COLOUR, 0, 0, 0);
    render.SetRenderTargetInfo(RT_OFFSCREEN_FE, 0, mTarget512x256);
    for (int32_t i = 0; i < 4; ++i) {
        mTargets128x64[i] = render.CreateRenderTarget(128, 64, FORMAT_COLOUR, 0, 0, 0);
        render.SetRenderTargetInfo(RT_128X64_FIRST + i, 0, mTargets128x64[i]);
    }
    mTarget128x128 = render.CreateRenderTarget(128, 128, FORMAT_COLOUR, 0, 0, 0);
    render.SetRenderTargetInfo(RT_OFFSCREEN_WATCH, 0, mTarget128x128);
    mDepthPrepassTarget = render.CreateRenderTarget(width, height, FORMAT_COLOUR, 0, 0, 0);
    for (int32_t target : {mMainColourTarget, mMSAADepthTarget, mDepthPrepassTarget})
        if (target >= 0) render.RegisterScreenRelativeTexture(target, 1, 0.0f);
    SetRenderTargetTextures(RT_ZPREPASS, mDepthPrepassTarget, mMSAADepthTarget);
    // The cascades and cube maps draw nothing until their views give them textures.
    for (int32_t target = 1; target <= NUM_CASCADES; ++target) ClearRenderTargetTextures(target);
    for (int32_t target = RT_CUBE_MAP_FIRST; target <= RT_CUBE_MAP_LAST; ++target) ClearRenderTargetTextures(target);

    if (gConfig.enable_audio_log) StartAudioLog();
    EnableStreamLoadPromotion();
    gConfig.ScreenScale = 1.0f;
    ReadIsoSerial();

    mNetworkEventsEnabled = 1;
    mInboundNetworkEventsEnabled = 1;
    mSequenceResetPending = 0;
    mSavedSwitches[0] = mSavedSwitches[1] = 0;
    mDispatchDepth = 0;
    render.RegisterDeviceCallback(OnDeviceReset, GAME_DEVICE_RESET_PRIORITY, nullptr);
    static_cast<cDrawRender&>(render).SetRenderTargetCallbacks(RT_HDR, BeforeSceneTargetDraw, AfterSceneTargetDraw);
    // The main view draws the scene into the hdr target, which its post-processing turns into the picture.
    SetupHdrTarget();
    AttachHdrTarget(mViewports[MAIN_VIEWPORT]);
}

void cGame::CreateRenderViews() {
    gMainViewPassIdentifier = ReserveRenderIdentifiers(1);
    gCascadePassIdentifier = ReserveRenderIdentifiers(NUM_CASCADES);
    // The main view first: the cascades and the follower are made over it.
    cRenderView* main = new (MAP_RENDER, 0, MEM_PERM) cRenderView(MAIN_VIEWPORT, true);
    mViewports[MAIN_VIEWPORT] = main;
    for (int32_t i = 0; i < NUM_CASCADES; ++i)
        mViewports[i] = new (MAP_RENDER, 0, MEM_PERM)
            cCSMRenderView(i, main, kCascadeRanges[i][0], kCascadeRanges[i][1], gCascadeTargetBaseHandle + i);
    mViewports[ENVIRONMENT_MAP_VIEW] = new (MAP_RENDER, 0, MEM_PERM) cEnvMapRenderView(ENVIRONMENT_MAP_VIEW);
    for (int32_t i = FIRST_OBJECT_VIEW; i <= LAST_OBJECT_VIEW; ++i)
        mViewports[i] =
            new (MAP_RENDER, 0, MEM_PERM) cObjectRenderView(i, OBJECT_VIEW_TARGET_OFFSET + i, OBJECT_VIEW_SIZE);
    mViewports[FOLLOWER_VIEW] =
        new (MAP_RENDER, 0, MEM_PERM) cFollowerRenderView(FOLLOWER_VIEW, main, FOLLOWER_RENDER_TARGET);
    mViewports[MIRROR_VIEW] = new (MAP_RENDER, 0, MEM_PERM) cMirrorRenderView(MIRROR_VIEW, MIRROR_RENDER_TARGET);
    mViewports[SECOND_FULL_VIEW] = new (MAP_RENDER, 0, MEM_PERM) cRenderView(SECOND_FULL_VIEW, false);
    for (cRenderView* view : mViewports) {
        if (view) view->SetCameraIndex(VIEW_CAMERA_INDEX);
    }
    // The main view starts at the pose the sample level is built around; the camera manager moves it
    // from there once a camera (the free camera among them) is evaluated.
    cCameraRecord& camera = main->GetCamera();
    camera.SetPosition(MAIN_VIEW_START_POSE.mPosition);
    camera.SetOrientation(MAIN_VIEW_START_POSE.mLook, MAIN_VIEW_START_POSE.mUp);
    // The full views run from the start; the others wait for what they show.
    main->SetSuspended(false);
    mViewports[SECOND_FULL_VIEW]->SetSuspended(false);
}

cGame::~cGame() {
    cSubmitRender& render = cSubmitRender::Instance();
    render.UnregisterDeviceCallback(OnDeviceReset, nullptr);
    static_cast<cDrawRender&>(render).SetRenderTargetCallbacks(RT_HDR, nullptr, nullptr);
    ReleaseShadowTargets();
    int32_t* targets[] = {&mMainColourTarget, &mMSAADepthTarget,  &mTarget512x256,
                          &mTarget128x128,    &mTargets128x64[0], &mTargets128x64[1],
                          &mTargets128x64[2], &mTargets128x64[3], &mDepthPrepassTarget};
    for (int32_t target : {mMainColourTarget, mMSAADepthTarget, mDepthPrepassTarget})
        if (target >= 0) render.UnregisterScreenRelativeTexture(target);
    for (int32_t* handle : targets) render.ReleaseRenderTargetTexture(handle);
    gMainTargetHandle = -1;
    if (cRenderView* main = mViewports[MAIN_VIEWPORT]) DetachHdrTarget(main);
    for (cRenderView*& view : mViewports) {
        delete view;
        view = nullptr;
    }
    delete mVariationMap;
    mVariationMap = nullptr;
    delete mBackendMovies;
    mBackendMovies = nullptr;
    cFrontendMovieManager::Destroy();
}

void cGame::Create() {
    dbAssert((mInstance == 0));
    if (mInstance) return;
    mInstance = new (MAP_MISC, 0, MEM_PERM) cGame;
}

void cGame::Destroy() {
    delete mInstance;
    mInstance = nullptr;
}

void cGame::ReadIsoSerial() {
    SafeStrCopy(mIsoSerial, kNoIsoSerial, sizeof(mIsoSerial));
    const char* path = "data/serial.bin";
    // Only a mastered data folder carries the serial, and the file information cache has scanned that
    // folder by now: its answer is the whole answer, with no disk query for the usual absent file.
    const bool cacheOnly = cFileSystem::GetFileInfoCache() != nullptr;
    if (!cFileSystem::DoesFileExist(path, cacheOnly)) return;
    uint32_t size = 0;
    char* text = static_cast<char*>(cFileSystem::LoadFile(path, MAP_MISC, 0, MEM_TEMP, 16, &size));
    if (!text) return;
    if (size > 0) {
        uint32_t count = size < ISO_SERIAL_LENGTH ? size : ISO_SERIAL_LENGTH;
        std::memcpy(mIsoSerial, text, count);
        mIsoSerial[count] = '\0';
    }
    delete[] text;
}

// ---- Object table ----

void* cGame::GetObject(int32_t n) const {
    switch (n) {
        case 0:
        case 1: return mTopLevel[n];
        case 2: return const_cast<cRenderView**>(mViewports);
        case 4: return mGameStateManager;
        default: return nullptr;
    }
}

int32_t cGame::SetObject(cSceneBase* object) {
    if (!object) return -1;
    int32_t index = object->GetObjectIndex();
    if (index != 0 && index != 1) return -1;
    mTopLevel[index] = object;
    return index;
}

void cGame::RemoveObject(cSceneBase* object) {
    for (cSceneBase*& entry : mTopLevel) {
        if (entry == object) entry = nullptr;
    }
}

cScene* cGame::GetGameScene() const { return mTopLevel[1] ? mTopLevel[1]->AsGameScene() : nullptr; }

cScene* cGame::CurrentGameScene() {
    const cGame* game = Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

cSceneBase* cGame::GetActiveScene() const {
    for (cSceneBase* entry : mTopLevel) {
        if (entry && !entry->AsFrontEndScene()) return entry;
    }
    return nullptr;
}

cSceneBase* cGame::GetNextActiveScene(const cSceneBase* object) const {
    int32_t start = object ? object->GetObjectIndex() + 1 : 0;
    for (int32_t i = start; i < 2; ++i) {
        if (i >= 0 && mTopLevel[i] && !mTopLevel[i]->AsFrontEndScene()) return mTopLevel[i];
    }
    return nullptr;
}

cRenderView* cGame::GetViewport(int32_t n) const { return n >= 0 && n < NUM_VIEWPORTS ? mViewports[n] : nullptr; }

void cGame::SetGameStateManager(void* manager, const tGameStateHooks& hooks) {
    mGameStateManager = manager;
    mGameStateHooks = hooks;
}

bool cGame::IsGameHalted() const {
    return mGameStateHooks.mIsHalted && mGameStateHooks.mIsHalted(mGameStateHooks.mContext);
}

bool cGame::IsFrontEndFlowActive() const {
    return mGameStateHooks.mIsFrontEndFlowActive && mGameStateHooks.mIsFrontEndFlowActive(mGameStateHooks.mContext);
}

bool cGame::IsFrontEndMoviePlaying() const {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    return movies != nullptr && movies->IsPlaying();
}

bool cGame::QueueGameStateCommand(int32_t command, cScene* scene) {
    const tGameStateHooks& hooks = mGameStateHooks;
    return hooks.mQueueCommand && hooks.mQueueCommand(hooks.mContext, command, scene);
}

bool cGame::QueueLevelStart(cScene* scene, const cLevelTransitionBroadcastEvent& event) {
    const tGameStateHooks& hooks = mGameStateHooks;
    return hooks.mQueueLevelStart && hooks.mQueueLevelStart(hooks.mContext, scene, event);
}

bool cGame::IsGameStateBusy() const {
    const tGameStateHooks& hooks = mGameStateHooks;
    if (hooks.mIsCommandActive && hooks.mIsCommandActive(hooks.mContext)) return true;
    if (hooks.mIsAnyPlayerWaiting && hooks.mIsAnyPlayerWaiting(hooks.mContext)) return true;
    return IsGameHalted();
}

bool cGame::IsHeld() const {
    if (mViewportFreeze[0]) return true;
    if (IsFrontEndMoviePlaying()) return true;
    const tGameStateHooks& hooks = mGameStateHooks;
    if (hooks.mIsCommandActive && hooks.mIsCommandActive(hooks.mContext)) return true;
    if (hooks.mIsAnyPlayerWaiting && hooks.mIsAnyPlayerWaiting(hooks.mContext)) return true;
    return IsGameHalted();
}

// ---- Update ----

tTicks cGame::ComputeFrameStep(tTicks elapsedTicks) const {
    tTicks step = elapsedTicks;
    if (mCatchUpFrames > 0) step = MaxTicks(step, SecondsToTicks(CATCH_UP_MIN_STEP));
    return MaxTicks3(SecondsToTicks(gMinFrameStep), step, SecondsToTicks(gMaxFrameStep));
}

void cGame::Update(tTicks elapsedTicks) {
    ++cSubmitRender::Instance().mFrameCounter;
    ++mFrameCount;
    tTicks start = ReadTimer();
    cBlockingWait::Get();
    cBlockingWait::PollNotifications();

    tTicks step = ComputeFrameStep(elapsedTicks);
    if (cScene* scene = GetGameScene()) {
        cAIManager* ai = scene->GetAIManager();
        if (cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr) broadcasts->UpdateFrame();
    }
    // The online side keeps time whether or not the game is held.
    if (cOnline* online = cOnline::Instance()) online->Update(TicksToSeconds(step));
    // The held game advances no clock.
    if (IsHeld()) step = 0;
    mLastStepSeconds = TicksToSeconds(step);
    UpdateViewportClocks(step);

    bool holds = false;
    if (mGameStateHooks.mUpdate) holds = mGameStateHooks.mUpdate(mGameStateHooks.mContext, mLastStepSeconds);

    UpdateTopLevelObjects(step, elapsedTicks);
    if (!holds) UpdateObjectClocks();
    // The frame's logic has read its input: this frame's press and release edges are spent.
    cController::ClearFrameEdges();
    // A mission action left open at the end of a frame would run its remainder in the next one.
    if (gMissionActionExecutionLevel > 0) dbAssert(gMissionActionExecutionLevel <= 0 && "mExecutionLevel <= 0");

    cSubmitRender& render = cSubmitRender::Instance();
    render.RestartViewList();
    for (int32_t i = 0; i < NUM_VIEWPORTS; ++i) {
        cRenderView* view = mViewports[i];
        if (!view || view->IsSuspended()) continue;
        const cCameraRecord& camera = view->GetCamera();
        render.PushView(i, view->GetClampedFieldOfView(), view->GetAspect(), camera.mNear, camera.mFar);
    }
    mUpdateSeconds = TimerDeltaSeconds(start, ReadTimer());
    AddSubmitMilliseconds("Update(ms)", MillisecondsSince(start));
}

void cGame::UpdateViewportClocks(tTicks step) {
    for (cRenderView* view : mViewports) {
        if (!view || view->IsSuspended() || !view->GetAttachedScene()) continue;
        view->UpdateClock(step);
    }
}

void cGame::UpdateTopLevelObjects(tTicks step, tTicks rawTicks) {
    // Completion callbacks of thread list 0 belong to the main loop.
    if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
    if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->DispatchCompleted(0, false);
    float stepSeconds = TicksToSeconds(step);
    if (mGameStateHooks.mUpdateFlow) mGameStateHooks.mUpdateFlow(mGameStateHooks.mContext, stepSeconds);
    cRenderView* main = mViewports[MAIN_VIEWPORT];
    // The controller reads the camera's forward axis at floats 4 to 6 and, at 7 to 9, the axis whose
    // cross product with it is the side: the view's look and up (the view's own side is look x up).
    // The view's transform keeps its axes in columns, so its rows there are not axes at all.
    float cameraAxes[10] = {};
    if (main != nullptr) {
        const cCameraRecord& camera = main->GetCamera();
        const COORD3 axes[2] = {camera.mLook, camera.mUp};
        for (int32_t i = 0; i < 2; ++i) {
            cameraAxes[4 + 3 * i] = axes[i].x;
            cameraAxes[5 + 3 * i] = axes[i].y;
            cameraAxes[6 + 3 * i] = axes[i].z;
        }
    }
    cController::Update(main ? cameraAxes : nullptr);
    cController::ApplyKeyboardStick(113, 114, 115, 116);
    cSceneBase* active = mTopLevel[0];
    if (!active) return;
    active->SetClock(active->GetClock() + step);
    active->SetElapsedSeconds(TicksToSeconds(rawTicks));
    active->Update(stepSeconds);
    // The level's point lights flicker with the game's steps, once a frame whether or not the frame is
    // drawn, from the lighting the scene's update just chose.
    if (cLevel* level = cLevel::Instance(); level != nullptr && level->GetLightManager() != nullptr)
        level->GetLightManager()->Update(stepSeconds);
}

void cGame::UpdateObjectClocks() {
    cRenderView* main = mViewports[MAIN_VIEWPORT];
    if (!main) return;
    for (cSceneBase* object : mTopLevel) {
        if (!object || !object->IsActive()) continue;
        tTicks target = main->mClocks[0];
        tTicks clock = object->GetClock();
        // The object always takes the view's clock, and updates only when that moved it forward: after
        // the clocks are reset (a level shutdown) it follows the view back instead of standing still
        // until the view has caught up with it.
        object->SetClock(target);
        if (target <= clock) continue;
        object->Update(TicksToSeconds(target - clock));
        object->RecordReplayFrame();
    }
}

// ---- Render ----

void cGame::Render(float elapsedSeconds) {
    tTicks start = ReadTimer();
    cSubmitRender& render = cSubmitRender::Instance();
    if (!render.CanDraw() || mCatchUpFrames > 0) {
        if (mCatchUpFrames > 0) --mCatchUpFrames;
        if (mViewportsReset) {
            for (int32_t i = 0; i < NUM_VIEWPORTS; ++i) {
                mCurrentViewport = i;
                if (mViewports[i]) mViewports[i]->Update();
            }
            mCurrentViewport = NO_VIEWPORT;
            mViewportsReset = 0;
        }
        mRenderSeconds = TimerDeltaSeconds(start, ReadTimer());
        return;
    }
    // The render object is a cDrawRender: the draw side says whether this frame can be recorded.
    if (!static_cast<cDrawRender&>(render).IsReadyToRender(elapsedSeconds)) return;
    render.BeginFrame(elapsedSeconds);
    for (int32_t target : MIRRORED_RENDER_TARGETS) {
        if (cViewportInfo* viewport = render.GetViewportInfo(target, 0)) viewport->mMirrored = 1;
    }
    mCurrentViewport = NO_VIEWPORT;
    ApplyActivePlayerViewports();
    cScene* scene = GetGameScene();
    if (render.AcceptFrame()) {
        if (scene) scene->PreRender();
        // The cinematic camera's pose once a rendered frame, before the views take it.
        if (cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr)
            cinematics->ComputeCameraPose();
        // Every view gets both stages; a suspended one decides itself what it skips.
        for (int32_t i = 0; i < NUM_VIEWPORTS; ++i) {
            mCurrentViewport = i;
            if (mViewports[i]) mViewports[i]->Update();
        }
        for (int32_t i = 0; i < NUM_VIEWPORTS; ++i) {
            mCurrentViewport = i;
            if (mViewports[i]) mViewports[i]->PostUpdate();
        }
        // The HUD's world markers stand over what the main view shows this frame.
        if (cFEManager* frontEnd = cFEManager::Instance()) {
            if (mViewports[MAIN_VIEWPORT] != nullptr)
                frontEnd->SetWorldCamera(mViewports[MAIN_VIEWPORT]->GetViewProjection());
            else
                frontEnd->ClearWorldCamera();
        }
    }
    // The views' passes for this frame: the level's octree queries test their frustums, and the shadow
    // tests of objects read the cascade ranges.
    static_assert(NUM_VIEWPORTS == cRenderView::NUM_VIEWS, "the array is built from the game's views");
    mViewportArray.Build(mViewports);
    cLevel* level = cLevel::Instance();
    if (level != nullptr) level->SetFrameViews(&mViewportArray.GetPassViews());
    // The frame's globals and, with a game scene, its scene sets stand under everything the scene and
    // the views draw.
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (constants) {
        constants->PushFrameGlobals();
        if (scene) constants->PushSceneConstants(scene);
    }
    // The scene's SH set follows the hour before a view draws.
    cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    // Each view draws its subjects, the scene among them, with its own pass bound. Suspended views
    // render too: what a suspended view still does (cascade 0's depth clear, its clock) is its own to
    // decide.
    for (int32_t i = 0; i < NUM_VIEWPORTS; ++i) {
        mCurrentViewport = i;
        if (!mViewports[i]) continue;
        // The main view's draws carry its name for the graphics debuggers.
        if (i == MAIN_VIEWPORT) render.SetNamedEvent(MAIN_VIEW_MARKER);
        if (lights != nullptr) lights->PrepareLocalSHSet(i);
        // The level draws into this view's passes alone what their frustums may see.
        if (level != nullptr) level->SetFramePasses(mViewportArray.GetViewPasses(i));
        // The main view draws the mirror's surface: its lit programs take the mirror's picture there.
        render.mDrawingMirrorPass = i == MAIN_VIEWPORT;
        mViewports[i]->Render();
        render.mDrawingMirrorPass = false;
        if (i == MAIN_VIEWPORT) render.SetNamedEvent(nullptr);
    }
    mCurrentViewport = NO_VIEWPORT;
    if (level != nullptr) {
        level->SetFrameViews(nullptr);
        level->SetFramePasses(cLevel::ALL_FRAME_PASSES);
    }
    mViewportArray.Reset();
    if (constants) {
        if (scene) constants->PopSceneConstants();
        constants->PopFrameGlobals();
    }
    if (mTopLevel[0]) mTopLevel[0]->RenderPass(0);
    DrawSafeZoneLines(BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT);
    if (mBackendMovies != nullptr) mBackendMovies->Render();
    // The full-screen movie goes over everything the frame drew, on the overlays' viewport.
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) {
        render.PushRenderState();
        render.SetCurrentRenderTarget(DEFAULT_RENDER_TARGET, 0);
        movies->UpdatePlayer();
        render.PopRenderState();
    }
    // The statistics go last, over everything the frame drew.
    DrawStatistics(elapsedSeconds);
    if (cRenderView* main = mViewports[MAIN_VIEWPORT]) {
        const cCameraRecord& camera = main->GetCamera();
        float angle = main->GetClampedFieldOfView();
        tRenderCameraBlock& block = render.mCameraBlock;
        block.mFieldOfView = angle;
        block.mCotHalfAngle = 1.0f / std::tan(angle * 0.5f * 0.017453292f);
        block.mAspect = main->GetAspect();
        float depth = camera.mFar - camera.mNear;
        block.mFarRatio = depth != 0.0f ? camera.mFar / depth : 0.0f;
    }
    if (cCharacterSlotManager::sDrawSlotDebug)
        if (cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager()) slots->DrawSlotDebug();
    if (cDecalManager::sDrawStatistics)
        if (cScene* scene = GetGameScene(); scene && scene->GetDecalManager()) scene->GetDecalManager()->DrawStatistics();
    if (cAnimDecompressionBufferManager::sDrawStatistics) GetAnimDecompressionBufferManager().DrawStatistics();
    // The online side's debug display (its statistics overlay) goes with the other debug drawers.
    if (cOnline* online = cOnline::Instance()) online->RenderDebug();
    if (cDebugRender* debug = GetDebugRender()) debug->Render();
    render.EndFrame();
    // The frame just handed over is drawn from the bulk buffer written; the next one writes the other.
    SwapBulkCommandBuffers();
    mRenderSeconds = TimerDeltaSeconds(start, ReadTimer());
    AddSubmitMilliseconds("Render(ms)", MillisecondsSince(start));
}

void cGame::DrawStatistics(float elapsedSeconds) {
    if (elapsedSeconds > 0.0f) mStatisticsSeconds += elapsedSeconds;
    mFrameStatistics.CountFrame(mStatisticsSeconds, elapsedSeconds, 0.0f, mUpdateSeconds, mRenderSeconds);
    tStatsInputs inputs;
    inputs.mChangelistRead = gChangelistRead != 0;
    inputs.mBuildId = gBuildIdText;
    inputs.mSerialDisplay = gSerialDisplay;
    inputs.mIsoSerial = mIsoSerial;
    inputs.mFrame = &mFrameStatistics;
    ::DrawStatistics(inputs);
    if (gConfig.display_fe_screen_info) DrawScreenInfo();
}

void cGame::DrawScreenInfo() {
    const int32_t id = cFEManager::GetCurrentScreenId();
    const tFEScreenRow* row = cFEScreenFactory::FindRowById(id);
    const cFEScreenManager* screens = cFEScreenManager::Get();
    ::DrawScreenInfo(row != nullptr ? row->mName : "", id, screens != nullptr ? screens->GetTopOverlayLayout() : "");
}

void cGame::ApplyActivePlayerViewports() {
    // Multi-view mode needs the zone loader's count of active views; with none, every view stays on.
}

void cGame::RequestCatchUpFrame() {
    mCatchUpFrames = 1;
    mViewportsReset = 1;
}

// ---- Viewport suspension ----

bool cGame::ContainsSuspendName(const char* name) const {
    for (int32_t i = 0; i < mSuspendCount; ++i) {
        if (mSuspendStack[i].IsEqual(name, true)) return true;
    }
    return false;
}

void cGame::SuspendAllViewports(const char* callerName) {
    if (!callerName) callerName = "";
    dbLog("SUSPEND VIEWPORTS called by %s", callerName);
    if (mSuspendCount < SUSPEND_STACK_CAPACITY) {
        mSuspendStack[mSuspendCount].Set(callerName);
        ++mSuspendCount;
        dbLog(" (%d)\n", mSuspendCount);
    } else {
        dbLog(" (stack full)\n");
    }
    if (std::strcmp(callerName, "SystemMenu") == 0) TraceServiceCall("SysSuspendAllViewports");
    UpdateViewportSuspension();
}

void cGame::ResumeAllViewports(const char* callerName) {
    if (!callerName) callerName = "";
    dbLog("RESUME VIEWPORTS called by %s", callerName);
    if (mSuspendCount == 0) {
        dbLog(" (stack empty)\n");
    } else {
        int32_t found = -1;
        for (int32_t index = mSuspendCount - 1; index >= 0; --index) {
            if (mSuspendStack[index].IsEqual(callerName, true)) {
                found = index;
                break;
            }
        }
        if (found < 0) {
            dbLog(" (caller not found)\n");
        } else {
            // The match changes places with the last entry, which is then removed.
            int32_t last = mSuspendCount - 1;
            if (found != last) {
                cStringName moved = mSuspendStack[last];
                mSuspendStack[last] = mSuspendStack[found];
                mSuspendStack[found] = moved;
            }
            mSuspendStack[last] = cStringName();
            --mSuspendCount;
            dbLog(" (%d)\n", mSuspendCount);
        }
    }
    if (std::strcmp(callerName, "SystemMenu") == 0) TraceServiceCall("SysResumeAllViewports");
    // Input held while suspended must not leak into the resumed game.
    if (cScene* scene = GetGameScene()) scene->ClearInputActionRecords();
    int32_t keyboardMouse = cController::FindSlotWithDeviceKind(DEVICE_KIND_KEYBOARD_MOUSE, {0});
    if (keyboardMouse != cController::NO_SLOT) {
        if (cInputDevice* device = cController::GetDeviceInSlot(keyboardMouse)) device->Deactivate();
    }
    UpdateViewportSuspension();
}

void cGame::UpdateViewportSuspension() {
    bool viewports = false;
    bool everything = false;
    if (ContainsSuspendName("DebugMenu")) {
        everything = true;
    } else if (mSystemMenuLock) {
        everything = false;
    } else if (ContainsSuspendName("SystemMenu")) {
        everything = true;
    } else {
        viewports = mSuspendCount > 0;
    }
    if (everything) viewports = true;
    mViewportsSuspended = viewports;
    mCinematicsSuspended = everything;
    mWorldSuspended = everything;
    mFrontEndSystemPaused = everything;
    for (cRenderView* view : mViewports) {
        if (view) view->SetFrozen(viewports);
    }
    cController::SetPaused(viewports);
    cController::SetStopMotorsWhenPaused(viewports);
    if (cScene* scene = GetGameScene()) {
        cCinematicManager* cinematics = scene->GetCinematicManager();
        if (cinematics && cinematics->GetCurrentCinematic()) cinematics->SetPaused(everything);
    }
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) {
        if (everything)
            movies->Pause();
        else
            movies->Resume();
    }
    if (mBackendMovies != nullptr) {
        if (everything)
            mBackendMovies->PauseAll();
        else
            mBackendMovies->ResumeAll();
    }
}

void cGame::SetSystemMenuLock() {
    mSystemMenuLock = 1;
    UpdateViewportSuspension();
}

void cGame::ClearSystemMenuLock() {
    mSystemMenuLock = 0;
    UpdateViewportSuspension();
}

void cGame::PrintOutSuspendAllViewportsStack() const {
    dbLog("cGame::PrintOutSuspendAllViewportsStack() - There are %d requests of stopping game\n", mSuspendCount);
    for (int32_t i = 0; i < mSuspendCount; ++i) {
        dbLog("cGame::PrintOutSuspendAllViewportsStack() - %d: %s\n", i, mSuspendStack[i].GetText());
    }
}

void cGame::ClearViewportSuspensions() {
    PrintOutSuspendAllViewportsStack();
    bool systemMenu = ContainsSuspendName("SystemMenu");
    for (int32_t i = 0; i < mSuspendCount; ++i) mSuspendStack[i] = cStringName();
    mSuspendCount = 0;
    if (systemMenu) {
        mSuspendStack[0].Set("SystemMenu");
        mSuspendCount = 1;
    }
    UpdateViewportSuspension();
}

const char* cGame::GetSuspendName(int32_t index) const {
    if (index < 0 || index >= mSuspendCount) return nullptr;
    return mSuspendStack[index].GetText();
}

// ---- Network-event switches ----

void cGame::DisableNetworkEvents(uint8_t a, uint8_t b) {
    LogNetworkSwitch("DISABLING NETWORK EVENTS\n");
    mSavedSwitches[0] = a;
    mSavedSwitches[1] = b;
    mNetworkEventsEnabled = 0;
}

void cGame::EnableNetworkEvents() {
    LogNetworkSwitch("ENABLING NETWORK EVENTS\n");
    mNetworkEventsEnabled = 1;
    mSavedSwitches[0] = mSavedSwitches[1] = 0;
    if (mSequenceResetPending) {
        mSequenceResetPending = 0;
        cScene* scene = GetGameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr) broadcasts->ResetSequences();
    }
}

void cGame::EnableInboundNetworkEvents() {
    LogNetworkSwitch("ENABLING INBOUND NETWORK EVENTS\n");
    mInboundNetworkEventsEnabled = 1;
}

void cGame::DisableInboundNetworkEvents() {
    LogNetworkSwitch("DISABLING INBOUND NETWORK EVENTS\n");
    mInboundNetworkEventsEnabled = 0;
}

// ---- Clocks ----

void cGame::SetViewportPause(bool freeze, bool secondFlag) {
    mViewportFreeze[0] = mViewportFreeze[1] = 0;
    if (freeze) {
        mViewportFreeze[0] = 1;
        mViewportFreeze[1] = secondFlag ? 1 : 0;
    } else if (cScene* scene = GetGameScene()) {
        if (cRenderView* main = mViewports[MAIN_VIEWPORT]) main->mClocks[0] = scene->GetClock();
    }
}

void cGame::ResetClocks() {
    if (mTopLevel[0]) mTopLevel[0]->SetClock(0);
    for (cRenderView* view : mViewports) {
        if (view) view->mClocks[0] = view->mClocks[1] = 0;
    }
    if (mTopLevel[0]) mTopLevel[0]->Restart(0);
}

float cGame::GetActiveObjectTime() const { return mTopLevel[0] ? mTopLevel[0]->GetElapsedSeconds() : 0.0f; }

void cGame::RestartWorld() {
    ClearViewportSuspensions();
    for (cSceneBase* object : mTopLevel) {
        if (object && object->IsActive()) object->Restart(1);
    }
    for (cRenderView* view : mViewports) {
        if (view) view->mClocks[1] = 0;
    }
}

// ---- Render set-up ----

void cGame::CreateShadowTargets(bool useLevelTiles) {
    // A second atlas over the first would leave the first's textures held for good.
    ReleaseShadowTargets();
    mCascadeTilesFromLevel = useLevelTiles ? 1 : 0;
    // The level's lighting tables say how many cascades they light with: one 1024-pixel tile each. A level
    // that gives none keeps one small tile, so the shaders always have a shadow map to sample.
    int32_t tiles = 0;
    if (useLevelTiles) {
        const cScene* scene = GetGameScene();
        const cLightingManager* lighting = scene != nullptr ? scene->GetLightingManager() : nullptr;
        if (lighting != nullptr) tiles = lighting->GetMaxShadowCascades();
    }
    if (tiles > 0) {
        mCascadeTileCount = tiles;
        mCascadeTileSize = LEVEL_CASCADE_TILE_SIZE;
    } else {
        mCascadeTileCount = 1;
        mCascadeTileSize = FALLBACK_CASCADE_TILE_SIZE;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    int32_t width = mCascadeTileCount * mCascadeTileSize;
    mCascadedShadowMapRenderTargetHandle = render.CreateDepthStencilTarget(
        width, mCascadeTileSize, FORMAT_DEPTH, 0, 0, 0, "cGame::mCascadedShadowMapRenderTargetHandle");
    mCascadedShadowColourTarget = render.CreateRenderTarget(width, mCascadeTileSize, FORMAT_COLOUR, 0, 0, 0);
    ConfigureShadowCascades();
    dbLog("Shadow atlas: %d tiles of %d\n", mCascadeTileCount, mCascadeTileSize);
}

void cGame::ConfigureShadowCascades() {
    cSubmitRender& render = cSubmitRender::Instance();
    // The cascades draw depth alone into their tiles: the colour target is bound only because a pass
    // needs one.
    for (int32_t target = 1; target <= NUM_CASCADES; ++target) {
        SetRenderTargetTextures(target, mCascadedShadowColourTarget, mCascadedShadowMapRenderTargetHandle);
        render.SetRenderTargetOption(target, RENDER_TARGET_OPTION_DEPTH_ONLY, 1);
    }
    for (int32_t i = 0; i < NUM_CASCADES; ++i) {
        if (cCSMRenderView* cascade = Cascade(mViewports[i])) {
            cascade->SetCascadeTileCount(mCascadeTileCount);
            cascade->SetCascadeTileSize(mCascadeTileSize);
        }
    }
    // The lit programs sample the atlas by both shadow map names.
    const int32_t atlas = mCascadedShadowMapRenderTargetHandle >= 0 ? mCascadedShadowMapRenderTargetHandle : -2;
    render.mCascadedShadowMapTexture = atlas;
    render.mAttenuatedShadowMapTexture = atlas;
}

void cGame::ReleaseShadowTargets() {
    cSubmitRender& render = cSubmitRender::Instance();
    render.ReleaseRenderTargetTexture(&mCascadedShadowMapRenderTargetHandle);
    render.ReleaseRenderTargetTexture(&mCascadedShadowColourTarget);
    for (int32_t target = 1; target <= NUM_CASCADES; ++target) ClearRenderTargetTextures(target);
    render.mCascadedShadowMapTexture = -2;
    render.mAttenuatedShadowMapTexture = -2;
}

void cGame::ReleaseLevelRender() {
    for (cRenderView* view : mViewports) {
        if (view) view->ReleaseLevel();
    }
    ClearRenderTargetTextures(RT_ZPREPASS);
    ReleaseShadowTargets();
    mCascadeTilesFromLevel = 0;
}

void cGame::NotifyViewportsLevelLoaded() {
    for (cRenderView* view : mViewports) {
        if (view) view->NotifyLevelLoaded();
    }
}

void cGame::SetMultiViewMode(bool on) {
    mMultiViewMode = on ? 1 : 0;
    float* tuning = cSubmitRender::Instance().mShadowTuning;
    if (on) {
        tuning[0] = 3.345f;
        tuning[1] = 2.96f;
        tuning[2] = 2.286f;
    } else {
        tuning[0] = 1.1f;
        tuning[1] = 1.1f;
        tuning[2] = 0.8f;
    }
}

void cGame::SetupHdrTarget() {
    SetRenderTargetTextures(RT_HDR, mMainColourTarget, mMSAADepthTarget);
    // Until the scene draws into it, the scene colour is black: the picture the post-processing makes of it
    // is the black the back buffer is cleared to.
    cSubmitRender::Instance().SetRenderTargetClear(RT_HDR, true, true, COORD4{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
}

void cGame::AttachHdrTarget(cRenderView* viewport) {
    if (!viewport || gConfig.RENDER_disable_fp) return;
    // Attached already: its post-processing targets stay as they are.
    if (viewport->GetPostProcessFlag() && viewport->GetRenderTarget() == RT_HDR) return;
    viewport->SetRenderTarget(RT_HDR, 0);
    viewport->SetViewport(0);
    // The view's post-processing turns the hdr colour into the picture on the back buffer.
    if (cPostProcess* post = viewport->GetPostProcess()) post->CreateViewTargets();
    viewport->SetPostProcessFlag(true);
}

void cGame::AttachSceneToViewports(cSceneBase* scene) {
    auto attach = [&](int32_t index, bool suspended) {
        cRenderView* view = mViewports[index];
        if (view == nullptr) return;
        view->AttachSceneObject(scene);
        view->SetSuspended(suspended);
        view->SetFrozen(false);
        view->mClocks[0] = view->mClocks[1] = 0;
    };
    attach(MIRROR_VIEW, false);
    // The environment cube is captured around the main camera from the scene's first frame.
    attach(ENVIRONMENT_MAP_VIEW, false);
    attach(MAIN_VIEWPORT, false);
    // The view's camera manager drives its camera from here on.
    if (cRenderView* main = mViewports[MAIN_VIEWPORT]) {
        AttachHdrTarget(main);
        static constexpr float WHOLE_SCREEN[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        main->SetViewportRect(WHOLE_SCREEN);
    }
    // The cascades fit their light cameras around the main view's camera from the first frame.
    for (int32_t i = 0; i < NUM_CASCADES; ++i) attach(i, false);
    attach(ENVIRONMENT_MAP_VIEW, true);
    // The object views wait suspended for the objects they are to show: nothing hands them any yet.
    for (int32_t i = FIRST_OBJECT_VIEW; i <= LAST_OBJECT_VIEW; ++i) attach(i, true);
    attach(FOLLOWER_VIEW, false);
}

void cGame::DetachHdrTarget(cRenderView* viewport) {
    if (!viewport || !viewport->GetPostProcessFlag()) return;
    viewport->SetPostProcessFlag(false);
    if (cPostProcess* post = viewport->GetPostProcess()) post->ReleaseViewTargets();
    viewport->SetRenderTarget(cPostProcess::FINAL_TARGET, 0);
}

// ---- Broadcast event dispatch ----

void cGame::BroadcastEvent(tBroadcastMessage& envelope, cBroadcastEvent* event, const uint8_t* bytes, int32_t type,
                           int32_t length, int32_t direction, int32_t senderUser) {
    bool incoming = direction == EVENT_INCOMING;
    const char* typeName = cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type));
    if (incoming && !mInboundNetworkEventsEnabled) {
        dbLog("cGame::BroadcastEvent() - inbound events disabled, discarding %s\n", typeName);
        return;
    }
    // The handler is chosen by the envelope's type and downcasts to that type's class, so an event
    // built from any other type would be read as the wrong class.
    if (envelope.GetType() != type || (!incoming && event && event->mBroadcastType != type)) {
        dbLog("cGame::BroadcastEvent() - %s in an envelope of %s, discarding\n", typeName,
              cBroadcastEvent::GetTypeName(static_cast<uint32_t>(envelope.GetType())));
        DesyncAssert(false, "broadcast envelope type mismatch", "source/common/core/game", 4400);
        return;
    }
    alignas(16) uint8_t packed[BROADCAST_EVENT_BUFFER_SIZE] = {};
    alignas(16) uint8_t rebuilt[BROADCAST_EVENT_BUFFER_SIZE] = {};
    ++mDispatchDepth;
    cScene* scene = GetGameScene();
    cBroadcastManager* broadcasts =
        scene && scene->GetAIManager() ? scene->GetAIManager()->GetBroadcastManager() : nullptr;
    // The peer counted the event when it sent it, readable or not: a refused one still takes its place
    // in the sender's sequence, or every later event from that peer would be out of step.
    const auto countRefused = [&]() {
        if (incoming && broadcasts && senderUser != (scene ? scene->GetLocalUserPlayer() : 0))
            broadcasts->IncrementSequence(senderUser);
    };

    const uint8_t* source = nullptr;
    int32_t available = 0;
    if (!incoming) {
        if (event && type >= 0 && type < NUM_BROADCAST_EVENT_TYPES) {
            cPacketBuffer writer(packed, PACKED_EVENT_CAPACITY, cPacketBuffer::MODE_BINARY);
            event->WriteHeader(scene, writer);
            length = writer.GetPosition();
            if (writer.HasOverrun() || length > MAX_PACKED_EVENT_LENGTH) {
                // An event whose bytes do not fit the one-byte length cannot travel; it is not sent.
                dbLog("cGame::BroadcastEvent() - %s does not fit in %d bytes, discarding\n", typeName,
                      MAX_PACKED_EVENT_LENGTH);
                --mDispatchDepth;
                return;
            }
            if ((envelope.mFlags & tBroadcastMessage::FLAG_TO_NETWORK) && broadcasts) {
                broadcasts->CountEventStats(0, type, length);
            }
        } else {
            length = 0;
        }
        source = packed;
        available = length;
    } else {
        // The received bytes are copied into the work buffer; a length beyond them or beyond one
        // event is refused before anything reads them.
        if (!bytes || length < 0 || length > MAX_PACKED_EVENT_LENGTH) {
            dbLog("error unpacking, why?? discarding (%s)...\n", typeName);
            DesyncAssert(false, "error unpacking, why?? discarding...", "source/common/core/game", 4415);
            countRefused();
            --mDispatchDepth;
            return;
        }
        std::memcpy(packed, bytes, static_cast<size_t>(length));
        source = packed;
        available = length;
        if (envelope.GetLength() > available) {
            dbLog("error unpacking, why?? discarding (%s)...\n", typeName);
            DesyncAssert(false, "error unpacking, why?? discarding...", "source/common/core/game", 4415);
            countRefused();
            --mDispatchDepth;
            return;
        }
    }
    if (!incoming) envelope.SetLength(length);

    // Forwarding: incoming events arrive with the to-network bit clear, so they are never sent again.
    bool special = type == BROADCAST_TYPE_SYNC_POINT || type == BROADCAST_TYPE_HOST_BOOT;
    if ((envelope.mFlags & tBroadcastMessage::FLAG_TO_NETWORK) && (mNetworkEventsEnabled || special)) {
        if (cP2PConnMesh* mesh = GetConnectedMesh()) mesh->BroadcastEventCallback(envelope, source, length);
    }

    bool process = true;
    if (incoming && !mNetworkEventsEnabled) {
        if (special) {
            dbLog("cGame::BroadcastEvent() - disabled, special case processing %s\n", typeName);
        } else {
            dbLog("cGame::BroadcastEvent() - disabled, discarding %s\n", typeName);
            process = false;
        }
    }

    cBroadcastEvent* copy = RebuildBroadcastEvent(scene, envelope, packed, available, rebuilt, sizeof(rebuilt));
    bool deliver = copy != nullptr;
    if (!copy && GetBroadcastEventClass(type)) {
        DesyncAssert(false, "error unpacking, why?? discarding...", "source/common/core/game", 4415);
    }
    if (!copy) countRefused();

    if (deliver && incoming) {
        if (broadcasts) broadcasts->CountEventStats(1, type, envelope.GetLength());
        int32_t headerUser = copy->GetHeaderUser();
        int32_t localUser = scene ? scene->GetLocalUserPlayer() : 0;
        // The sender is who the session says sent the bytes; a header naming anyone else is a lie
        // that would skip or corrupt another user's sequence.
        if (senderUser != headerUser) {
            dbLog("cGame::BroadcastEvent() - %s claims user %d but came from user %d, discarding\n", typeName,
                  headerUser, senderUser);
            DesyncAssert(false, "broadcast sender mismatch", "source/common/core/game", 4400);
            deliver = false;
        } else if (headerUser != localUser) {
            if (broadcasts) broadcasts->IncrementSequence(headerUser);
            int32_t expected = broadcasts ? broadcasts->GetSequence(headerUser) : -1;
            if (!gFinal && gConfig.online_enable_logging) {
                char text[2048] = {};
                cPacketBuffer textBuffer(text, sizeof(text) - 1, cPacketBuffer::MODE_TEXT);
                copy->DumpText(scene, textBuffer);
                dbLog("IN%s: %s: %s\n", process ? "" : "(Ignored)", typeName, text);
            }
            if (expected == copy->GetHeaderSequence()) {
                if (!process) deliver = false;
            } else {
                dbLog("%d != %d\n", expected, copy->GetHeaderSequence());
                // The report ends a connected session: nothing more of it is delivered.
                const bool connected = IsNetworkGameConnected();
                DesyncAssert(false, "broadcast sequence number", "source/common/core/game", 4400);
                if (connected) deliver = false;
            }
        }
    }

    if (deliver && process) {
        // The event's own side effects run only once the sender and its sequence have been accepted.
        copy->OnReceived(scene);
        if (!(envelope.mFlags & tBroadcastMessage::FLAG_NO_LOCAL)) {
            if ((envelope.mFlags & tBroadcastMessage::FLAG_TO_SCENE) && scene) scene->OnBroadcastEvent(envelope, copy);
            if ((envelope.mFlags & tBroadcastMessage::FLAG_TO_ACTIVE_OBJECT) && mTopLevel[0]) {
                mTopLevel[0]->OnBroadcastEvent(envelope, copy);
            }
        }
    }
    DestroyBroadcastEventInPlace(copy);
    --mDispatchDepth;
}
