// The game object: its table and viewports, the frame step, the suspend stack and its effects, drawing
// skipped for catch-up frames, the camera block, shadow targets and the serial text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/replay.h"
#include "source/common/core/sceneobject.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/flow/flow.h"
#include "source/common/online/online.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"

namespace {

using gametest::cGameWorld;
using testsupport::cAssertRecorder;

TEST(GameObject, SecondCreateAssertsAndKeepsTheFirst) {
    cGameWorld world;
    cGame* first = cGame::Instance();
    cGame::Create();
    EXPECT_TRUE(cAssertRecorder::Saw("(mInstance == 0)"));
    cAssertRecorder::Clear();
    EXPECT_EQ(cGame::Instance(), first);
}

TEST(GameObject, TableAndViewportsAreRangeChecked) {
    cGameWorld world;
    cGame& game = world.Game();
    EXPECT_EQ(game.GetViewport(18), nullptr);
    EXPECT_EQ(game.GetViewport(-1), nullptr);
    ASSERT_NE(game.GetViewport(17), nullptr);
    // The eighteen views by kind and place: cascades on targets 1 to 4, the environment map, the object
    // views on 42 to 50, the main view on the hdr target, the follower on 58, the mirror on 20.
    const int32_t kinds[18] = {1, 1, 1, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 5, 3, 0};
    const int32_t targets[18] = {1, 2, 3, 4, 84, 42, 43, 44, 45, 46, 47, 48, 49, 50, 57, 58, 20, 84};
    for (int32_t view = 0; view < 18; ++view) {
        EXPECT_EQ(game.GetViewport(view)->GetKind(), kinds[view]) << view;
        EXPECT_EQ(game.GetViewport(view)->GetRenderTarget(), targets[view]) << view;
        EXPECT_EQ(game.GetViewport(view)->GetCameraIndex(), 2) << view;
        EXPECT_EQ(game.GetViewport(view)->IsSuspended(), view != 14 && view != 17) << view;
    }
    EXPECT_EQ(static_cast<cCSMRenderView*>(game.GetViewport(0))->GetCascadeParent(), game.GetViewport(14));
    EXPECT_FLOAT_EQ(game.GetViewport(3)->GetCamera().mFar, 5000.0f);
    EXPECT_TRUE(game.GetViewport(14)->GetPostProcessFlag());
    // The cube map and the main view draw the sky with one-matrix pose buffers of their own.
    for (int32_t view = 0; view < 18; ++view) {
        const bool poses = view == 4 || view == 14;
        for (int32_t n = 0; n < 2; ++n) {
            const cAnimationPoseBuffer* pose = game.GetViewport(view)->GetPoseBuffer(n);
            EXPECT_EQ(pose != nullptr, poses) << view << " " << n;
            if (pose != nullptr) {
                EXPECT_TRUE(pose->GetNumBones() == 1 && pose->GetMatrices()[0].Equals(MATRIX44{}));
            }
        }
    }
    EXPECT_EQ(game.GetViewport(14)->GetPoseBuffer(2), nullptr);
    EXPECT_EQ(game.GetObject(1), &world.Scene());
    EXPECT_EQ(game.GetObject(0), nullptr);
    EXPECT_EQ(game.GetObject(3), nullptr);
    EXPECT_EQ(game.GetObject(5), nullptr);
    EXPECT_EQ(game.GetObject(-1), nullptr);
    EXPECT_EQ(game.GetActiveScene(), &world.Scene());
    EXPECT_EQ(game.GetNextActiveScene(&world.Scene()), nullptr);
    EXPECT_EQ(game.GetCurrentViewportIndex(), 18);
    EXPECT_STREQ(game.GetIsoSerial(), "No ISO Serialization Data");
    cFrontEndScene frontEnd;
    EXPECT_EQ(game.SetObject(&frontEnd), 0);
    EXPECT_EQ(game.GetActiveScene(), &world.Scene());  // the front end is never the active scene
    EXPECT_EQ(game.GetObject(0), &frontEnd);
    game.RemoveObject(&frontEnd);
}

// The serial comes from the data folder the file information cache has scanned: a serial there is
// read, and an absent one costs no question to the disk.
TEST(GameObject, TheSerialIsReadFromTheScannedDataFolderAndItsAbsenceAsksNoDisk) {
    testsupport::cTempFolder folder;
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::filesystem::create_directories("data");
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
    struct tCase {
        const char* mSerial;  // null: no file
        const char* mRead;
    };
    const tCase cases[] = {{"GM2-0042-SAMPLE", "GM2-0042-SAMPLE"},
                           {"0123456789abcdef0123456789ABCDEFtail", "0123456789abcdef0123456789ABCDEF"},
                           {nullptr, "No ISO Serialization Data"}};
    for (const tCase& c : cases) {
        std::filesystem::remove("data/serial.bin");
        if (c.mSerial != nullptr) std::ofstream("data/serial.bin", std::ios::binary) << c.mSerial;
        ASSERT_TRUE(cFileSystem::RefreshFileInfoCache("data", true, false));
        testing::internal::CaptureStdout();
        std::string serial;
        {
            cGameWorld world;
            serial = world.Game().GetIsoSerial();
        }
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(serial, c.mRead);
        EXPECT_EQ(output.find("GetFileLength is slow"), std::string::npos) << output;
    }
    cFileSystem::Shutdown();
    ShutdownThreads();
    std::filesystem::current_path(saved);
}

TEST(GameObject, FrameStepIsClampedAndCatchUpFramesStepAtLeastAThirtieth) {
    cGameWorld world;
    cGame& game = world.Game();
    InitTimer();
    struct tCase {
        float mElapsed;
        int32_t mCatchUp;
        float mStep;
    };
    const tCase cases[] = {
        {0.010f, -1, 0.010f}, {0.200f, -1, 0.050f}, {0.010f, 3, 0.033333335f}, {0.045f, 3, 0.045f}, {0.200f, 3, 0.050f},
    };
    for (const tCase& entry : cases) {
        while (game.GetCatchUpFrames() != entry.mCatchUp) {
            if (game.GetCatchUpFrames() < entry.mCatchUp)
                game.AddCatchUpFrames(1);
            else
                game.Render(0.0f);
        }
        float step = TicksToSeconds(game.ComputeFrameStep(SecondsToTicks(entry.mElapsed)));
        EXPECT_NEAR(step, entry.mStep, 1e-5f) << entry.mElapsed << " " << entry.mCatchUp;
    }
}

TEST(GameObject, HeldGameAdvancesNoClock) {
    cGameWorld world;
    cGame& game = world.Game();
    InitTimer();
    game.Update(SecondsToTicks(0.02f));
    EXPECT_NEAR(game.GetLastStepSeconds(), 0.02f, 1e-5f);
    tTicks clock = game.GetViewport(14)->mClocks[0];
    EXPECT_GT(clock, 0);

    struct tHold {
        const char* mName;
        bool mCommand, mWaiting, mHalted, mFreeze;
    };
    const tHold holds[] = {
        {"command queued", true, false, false, false},
        {"player waiting", false, true, false, false},
        {"halted", false, false, true, false},
        {"frozen", false, false, false, true},
    };
    for (const tHold& hold : holds) {
        static tHold current;
        current = hold;
        tGameStateHooks hooks;
        hooks.mIsCommandActive = [](void*) { return current.mCommand; };
        hooks.mIsAnyPlayerWaiting = [](void*) { return current.mWaiting; };
        hooks.mIsHalted = [](void*) { return current.mHalted; };
        game.SetGameStateManager(nullptr, hooks);
        game.SetViewportPause(hold.mFreeze, false);
        game.Update(SecondsToTicks(0.02f));
        EXPECT_EQ(game.GetLastStepSeconds(), 0.0f) << hold.mName;
        EXPECT_EQ(game.GetViewport(14)->mClocks[0], clock) << hold.mName;
    }
    game.SetViewportPause(false, false);
    game.SetGameStateManager(nullptr, tGameStateHooks{});
    game.Update(SecondsToTicks(0.02f));
    EXPECT_GT(game.GetLastStepSeconds(), 0.0f);
}

TEST(GameObject, SuspendStackSwapsOnResumeAndReportsItsLimits) {
    cGameWorld world;
    cGame& game = world.Game();
    game.SuspendAllViewports("A");
    game.SuspendAllViewports("B");
    game.SuspendAllViewports("C");
    game.ResumeAllViewports("A");  // A and C change places, then A goes
    ASSERT_EQ(game.GetSuspendCount(), 2);
    EXPECT_STREQ(game.GetSuspendName(0), "C");
    EXPECT_STREQ(game.GetSuspendName(1), "B");
    game.ResumeAllViewports("a");  // exact, case-sensitive match only
    EXPECT_EQ(game.GetSuspendCount(), 2);
    for (int32_t i = 0; i < 10; ++i) game.SuspendAllViewports("filler");
    EXPECT_EQ(game.GetSuspendCount(), 10);  // the stack holds ten; the rest are dropped
    game.ClearViewportSuspensions();
    EXPECT_EQ(game.GetSuspendCount(), 0);
    EXPECT_FALSE(game.AreViewportsSuspended());
    game.ResumeAllViewports("nobody");
    EXPECT_EQ(game.GetSuspendCount(), 0);

    game.SuspendAllViewports("LOST_FOCUS");
    game.SuspendAllViewports("LOST_FOCUS");
    game.ResumeAllViewports("LOST_FOCUS");
    EXPECT_TRUE(game.AreViewportsSuspended());
    EXPECT_TRUE(game.GetViewport(14)->IsFrozen());
    EXPECT_FALSE(game.IsWorldSuspended());
    game.ResumeAllViewports("LOST_FOCUS");
    EXPECT_FALSE(game.AreViewportsSuspended());
    EXPECT_FALSE(game.GetViewport(14)->IsFrozen());
}

TEST(GameObject, TheSuspensionTestNeedsAHeldSuspensionAndNoSystemMenuLock) {
    cGameWorld world;
    cGame& game = world.Game();
    EXPECT_FALSE(game.IsViewportSuspensionActive());
    game.SuspendAllViewports("A");
    EXPECT_TRUE(game.IsViewportSuspensionActive());
    game.SetSystemMenuLock();
    EXPECT_FALSE(game.IsViewportSuspensionActive());
    game.ClearSystemMenuLock();
    EXPECT_TRUE(game.IsViewportSuspensionActive());
    game.ResumeAllViewports("A");
    EXPECT_FALSE(game.IsViewportSuspensionActive());
}

TEST(GameObject, SystemMenuLockLetsOnlyTheDebugMenuSuspend) {
    cGameWorld world;
    cGame& game = world.Game();
    gametest::cTestCinematics files(world, {{"intro.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    ASSERT_TRUE(world.Scene().GetCinematicManager()->StartCinematic(0, "intro"));
    struct tCase {
        const char* mName;
        bool mLock;
        bool mViewports;
        bool mEverything;
    };
    const tCase cases[] = {
        {"SystemMenu", false, true, true},  {"LOST_FOCUS", false, true, false}, {"DebugMenu", false, true, true},
        {"SystemMenu", true, false, false}, {"LOST_FOCUS", true, false, false}, {"anything", true, false, false},
        {"DebugMenu", true, true, true},
    };
    for (const tCase& entry : cases) {
        if (entry.mLock)
            game.SetSystemMenuLock();
        else
            game.ClearSystemMenuLock();
        game.SuspendAllViewports(entry.mName);
        EXPECT_EQ(game.AreViewportsSuspended(), entry.mViewports) << entry.mName << entry.mLock;
        EXPECT_EQ(game.IsWorldSuspended(), entry.mEverything) << entry.mName << entry.mLock;
        EXPECT_EQ(game.IsFrontEndSystemPaused(), entry.mEverything) << entry.mName << entry.mLock;
        EXPECT_EQ(world.Scene().GetCinematicManager()->IsPaused(), entry.mEverything) << entry.mName << entry.mLock;
        game.ResumeAllViewports(entry.mName);
    }
    // Clearing keeps a pending "SystemMenu".
    game.ClearSystemMenuLock();
    game.SuspendAllViewports("SystemMenu");
    game.SuspendAllViewports("other");
    game.ClearViewportSuspensions();
    ASSERT_EQ(game.GetSuspendCount(), 1);
    EXPECT_STREQ(game.GetSuspendName(0), "SystemMenu");
}

TEST(GameObject, CatchUpFramesSkipDrawingButStillBeginTheViewportsOnce) {
    cGameWorld world;
    cGame& game = world.Game();
    cSubmitRender& render = cSubmitRender::Instance();
    int32_t submitted = render.GetSubmittedFrames();
    game.AddCatchUpFrames(3);
    for (int32_t i = 0; i < 3; ++i) game.Render(0.016f);
    EXPECT_EQ(render.GetSubmittedFrames(), submitted);
    EXPECT_EQ(game.GetCatchUpFrames(), 0);
    game.Render(0.016f);
    EXPECT_EQ(render.GetSubmittedFrames(), submitted + 1);

    // The skipped frame still updates the views: the main view's camera manager steps once more.
    const cCameraManager& cameras = *game.GetViewport(14)->GetCameraManager();
    const int32_t steps = cameras.GetUpdateCount();
    game.RequestCatchUpFrame();
    game.Render(0.016f);
    EXPECT_EQ(cameras.GetUpdateCount(), steps + 1);
    EXPECT_EQ(render.GetSubmittedFrames(), submitted + 1);
    game.Render(0.016f);
    EXPECT_EQ(render.GetSubmittedFrames(), submitted + 2);
}

// The online object's debug display is drawn with the frame's debug drawers, only while
// "RenderOnlineStats" is on.
TEST(GameObject, TheOnlineStatisticsOverlayIsDrawnWithTheDebugDisplaysOnlyWhileItsSwitchIsOn) {
    cGameWorld world;
    cGame& game = world.Game();
    CreateOnline(ONLINE_HEAP_SIZE);
    InitOnline();
    ASSERT_NE(cOnline::Instance(), nullptr);
    const cOnlineStatsOverlay* overlay = cOnline::Instance()->GetStatsOverlay();
    ASSERT_NE(overlay, nullptr);
    const bool saved = gConfig.RenderOnlineStats;
    for (const bool on : {false, true}) {
        gConfig.RenderOnlineStats = on;
        const int32_t before = overlay->GetRenderCount();
        game.Render(0.016f);
        EXPECT_EQ(overlay->GetRenderCount() - before, on ? 1 : 0) << on;
    }
    gConfig.RenderOnlineStats = saved;
    DestroyOnline();
}

TEST(GameObject, CameraBlockClampsTheAngleAndWritesTheFarRatio) {
    cGameWorld world;
    cGame& game = world.Game();
    cCameraRecord& camera = game.GetViewport(14)->GetCamera();
    camera.mNear = 1.0f;
    camera.mFar = 101.0f;
    struct tCase {
        float mBase, mZoom, mAngle;
    };
    const tCase cases[] = {{45.0f, 10.0f, 55.0f}, {140.0f, 30.0f, 150.0f}, {0.5f, -2.0f, 1.0f}};
    for (const tCase& entry : cases) {
        camera.mFieldOfView = entry.mBase;
        camera.mZoom = entry.mZoom;
        game.Render(0.016f);
        const tRenderCameraBlock& block = cSubmitRender::Instance().mCameraBlock;
        EXPECT_FLOAT_EQ(block.mFieldOfView, entry.mAngle);
        EXPECT_NEAR(block.mCotHalfAngle, 1.0f / std::tan(entry.mAngle * 0.5f * 0.017453292f), 1e-3f);
        EXPECT_FLOAT_EQ(block.mFarRatio, 101.0f / 100.0f);
    }
    // The draw list carries every view that is not suspended under its index with the clamped angle.
    game.Update(SecondsToTicks(0.01f));
    EXPECT_EQ(cSubmitRender::Instance().GetViewCount(), 2);
    EXPECT_EQ(cSubmitRender::Instance().GetViewIndex(0), 14);
    EXPECT_EQ(cSubmitRender::Instance().GetViewIndex(1), 17);
    EXPECT_FLOAT_EQ(cSubmitRender::Instance().GetViewFieldOfView(0), 1.0f);
}

TEST(GameObject, MultiViewTuningAndShadowTargets) {
    rendertesting::cNullRenderObject renderObject;  // the texture manager holds the render target textures
    cGameWorld world;
    cGame& game = world.Game();
    cSubmitRender& render = cSubmitRender::Instance();
    game.SetMultiViewMode(true);
    EXPECT_FLOAT_EQ(render.mShadowTuning[0], 3.345f);
    EXPECT_FLOAT_EQ(render.mShadowTuning[1], 2.96f);
    EXPECT_FLOAT_EQ(render.mShadowTuning[2], 2.286f);
    game.SetMultiViewMode(false);
    EXPECT_FLOAT_EQ(render.mShadowTuning[0], 1.1f);
    EXPECT_FLOAT_EQ(render.mShadowTuning[1], 1.1f);
    EXPECT_FLOAT_EQ(render.mShadowTuning[2], 0.8f);

    const auto liveTextures = [&render] { return render.GetTextureManager()->GetCount(); };
    const int32_t live = liveTextures();
    game.CreateShadowTargets(false);
    EXPECT_EQ(game.GetCascadeTileCount(), 1);
    EXPECT_EQ(game.GetCascadeTileSize(), 32);
    const tTexture* depth = render.GetTexture(game.GetCascadedShadowMapHandle());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->mHWTexture.mFormat, 25);
    EXPECT_EQ(depth->mHWTexture.mUsage, graphics::D3DUSAGE_DEPTHSTENCIL);
    EXPECT_STREQ(depth->mName, "cGame::mCascadedShadowMapRenderTargetHandle");
    for (int32_t target = 1; target <= 4; ++target) {
        EXPECT_EQ(render.GetRenderTargetDepth(target), game.GetCascadedShadowMapHandle());
        EXPECT_TRUE(render.GetRenderTargetInfo(target)->HasStencil());
        EXPECT_GE(render.GetRenderTargetValue(target, 0), 0);
    }
    EXPECT_EQ(static_cast<cCSMRenderView*>(game.GetViewport(2))->GetCascadeTileCount(), 1);
    EXPECT_EQ(liveTextures(), live + 2);
    game.ReleaseShadowTargets();
    EXPECT_EQ(game.GetCascadedShadowMapHandle(), -1);
    cDrawRender::WaitForAllDrawsFinished();  // render target textures go one frame later
    EXPECT_EQ(liveTextures(), live);
    for (int32_t target = 1; target <= 4; ++target) {
        EXPECT_EQ(render.GetRenderTargetDepth(target), NO_RENDER_TARGET);
        EXPECT_EQ(render.GetRenderTargetValue(target, 0), NO_RENDER_TARGET);
    }
    game.ReleaseShadowTargets();  // nothing left to release
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_EQ(liveTextures(), live);
    EXPECT_GE(render.GetRenderTargetValue(21, 0), 0);  // the offscreen front end's 512 x 256
    game.SetupHdrTarget();
    EXPECT_GE(render.GetRenderTargetValue(57, 0), 0);
    EXPECT_GE(render.GetRenderTargetDepth(57), 0);
}

// The render step marks viewport 0 of the cascades and of render target 20 mirrored, and the scene target
// has the remembered sampler bound while it draws and texture 0 there after it.
TEST(GameObject, RenderStepMirrorsItsViewportsAndKeepsTheRememberedSamplerAroundTheSceneTarget) {
    rendertesting::cNullRenderObject renderObject;
    cSubmitRender& render = cSubmitRender::Instance();
    constexpr int32_t TARGETS[] = {1, 2, 3, 4, 5, 20, 57};
    for (int32_t target : TARGETS) render.InitRenderTarget(target, 1, "test");
    const int32_t first = render.CreateRenderTarget(16, 16, 20, 1, 0, 0);
    const int32_t remembered = render.CreateRenderTarget(16, 16, 20, 1, 0, 0);
    ASSERT_EQ(first, 0);
    cGameWorld world;
    cGame& game = world.Game();
    game.SetupHdrTarget();
    cDrawRender& draw = *cDrawRender::DrawInstance();
    draw.SetRememberedSampler(6, remembered);
    renderObject.Device().TakeCalls();
    game.Render(0.016f);
    game.Render(0.016f);  // both render target tables have had a render step
    for (int32_t target : TARGETS)
        EXPECT_EQ(render.GetViewportInfo(target, 0)->mMirrored, target == 5 || target == 57 ? 0 : 1) << target;

    std::vector<graphics::tObject> sampler6;
    for (const graphics::tCall& call : renderObject.Device().TakeCalls())
        if (call.mCall == graphics::eCall::SetTexture && call.mArguments[0] == 6 && call.mObject != 0)
            sampler6.push_back(call.mObject);  // each frame begins and ends with every sampler emptied
    const graphics::tObject rememberedObject = render.GetTexture(remembered)->mHWTexture.mDeviceTexture;
    const graphics::tObject firstObject = render.GetTexture(first)->mHWTexture.mDeviceTexture;
    ASSERT_GE(sampler6.size(), 2u);
    EXPECT_EQ(sampler6[0], rememberedObject);
    EXPECT_EQ(sampler6[1], firstObject);
}

// What a subject was asked to draw: the view, the viewport the game said it was in, and whether the
// draws then carried the main view's marker.
struct tViewDraw {
    int32_t mView, mCurrentViewport;
    bool mMarked;
    bool operator==(const tViewDraw&) const = default;
};

class cViewDrawRecorder : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 2; }
    void DrawView(cRenderView& view) override {
        const char* marker = cSubmitRender::Instance().GetDrawSubmitSettings().mNamedEvent;
        mDraws.push_back({view.GetViewNumber(), cGame::Instance()->GetCurrentViewportIndex(), marker != nullptr});
    }
    std::vector<tViewDraw> mDraws;
};

// The game renders its views in order, 0 to 17, the suspended ones too: their renders decide what they
// still do. A suspended cascade 0 asks for its depth to clear to 0 (nothing in shadow) and every
// suspended view but the environment map restarts its render clock; only the main view's draws carry the marker.
TEST(GameObject, RenderGivesEveryViewItsRenderInOrderSuspendedOnesIncluded) {
    cGameWorld world;
    cGame& game = world.Game();
    cSubmitRender& render = cSubmitRender::Instance();
    if (render.GetRenderTargetInfo(1) == nullptr) render.InitRenderTarget(1, 1, "test");
    cViewDrawRecorder recorder;
    game.GetViewport(14)->AttachSceneObject(&recorder);
    game.GetViewport(17)->AttachSceneObject(&recorder);
    game.GetViewport(0)->AttachSceneObject(&recorder);
    game.GetViewport(0)->SetSuspended(true);
    for (int32_t view = 0; view < cGame::NUM_VIEWPORTS; ++view) game.GetViewport(view)->mClocks[1] = 5;
    render.SetRenderTargetDepthClear(1, false, 0.5f);
    game.Render(0.016f);

    EXPECT_EQ(recorder.mDraws, (std::vector<tViewDraw>{{14, 14, true}, {17, 17, false}}));
    EXPECT_TRUE(render.GetRenderTargetInfo(1)->ClearDepthFlag());
    EXPECT_FLOAT_EQ(render.GetRenderTargetInfo(1)->ClearDepth(), 0.0f);
    // The environment map's render stops before its clock while it is suspended: the time since its
    // last capture frame keeps counting.
    for (int32_t view = 0; view < cGame::NUM_VIEWPORTS; ++view)
        EXPECT_EQ(game.GetViewport(view)->mClocks[1], view == 4 ? 5 : 0) << view;
    EXPECT_EQ(game.GetCurrentViewportIndex(), cGame::NO_VIEWPORT);
    EXPECT_EQ(render.GetDrawSubmitSettings().mNamedEvent, nullptr);
}

// While a view draws, the level is told the frame's passes that view entered, so that the static world
// goes into those passes alone; once the views are drawn it draws into every pass again.
TEST(GameObject, TheLevelDrawsIntoThePassesOfTheViewDrawing) {
    cGameWorld world;
    cGame& game = world.Game();
    cLevel level;
    cLevel::SetInstance(&level);
    struct cPassRecorder : cSceneBase {
        int32_t GetObjectIndex() const override { return 2; }
        void DrawView(cRenderView& view) override {
            mPasses.push_back({view.GetViewNumber(), static_cast<int32_t>(cLevel::Instance()->GetFramePasses())});
        }
        std::vector<std::pair<int32_t, int32_t>> mPasses;
    } recorder;
    for (int32_t view : {14, 17}) game.GetViewport(view)->AttachSceneObject(&recorder);
    game.Render(0.016f);
    ASSERT_EQ(recorder.mPasses.size(), 2u);
    for (const auto& [view, passes] : recorder.mPasses) {
        // One sub-view each: one pass bit.
        EXPECT_NE(passes, 0) << view;
        EXPECT_EQ(passes & (passes - 1), 0) << view;
    }
    EXPECT_NE(recorder.mPasses[0].second, recorder.mPasses[1].second);
    EXPECT_EQ(level.GetFramePasses(), cLevel::ALL_FRAME_PASSES);
    for (int32_t view : {14, 17}) game.GetViewport(view)->AttachSceneObject(nullptr);
    cLevel::SetInstance(nullptr);
}

// The scene draws into each view whose subject it is, with that view, by the view's kind: the whole
// scene for the base views, the level's overlay pass for a shadow cascade; an object view draws the links
// of the objects it shows, not its subjects.
TEST(GameObject, TheSceneDrawsOncePerDrawingViewByThatViewsKind) {
    cGameWorld world;
    cGame& game = world.Game();
    cLevel level;
    cLevel::SetInstance(&level);
    gSkipShadowsUnderBlackKeyLight = 0;
    gametest::cCallRecorder calls;
    auto drawsOf = [&](const std::vector<std::string>& all, const char* name) {
        int32_t count = 0;
        for (const std::string& call : all) count += call == name ? 1 : 0;
        return count;
    };
    struct tCase {
        int32_t mView;
        int32_t mDraws, mEnvironments, mOverlays;
    };
    const tCase cases[] = {{14, 1, 1, 0}, {17, 1, 1, 0}, {0, 1, 0, 1}, {3, 1, 0, 1}, {5, 0, 0, 0}};
    for (const tCase& c : cases) {
        cRenderView& view = *game.GetViewport(c.mView);
        view.AttachSceneObject(&world.Scene());
        view.SetSuspended(false);
        calls.Take();
        const int32_t before = world.Scene().GetViewDrawCount(c.mView);
        view.Render();
        EXPECT_EQ(world.Scene().GetViewDrawCount(c.mView), before + c.mDraws) << c.mView;
        const std::vector<std::string> made = calls.Take();
        EXPECT_EQ(drawsOf(made, "cScene::RenderEnvironment"), c.mEnvironments) << c.mView;
        EXPECT_EQ(drawsOf(made, "cLevel::RenderOverlayPass"), c.mOverlays) << c.mView;
        view.AttachSceneObject(nullptr);
    }
    // In the game's frame: once for each view that draws it, and no longer from the game itself.
    for (int32_t view : {14, 17}) game.GetViewport(view)->AttachSceneObject(&world.Scene());
    int32_t before[cGame::NUM_VIEWPORTS];
    for (int32_t view = 0; view < cGame::NUM_VIEWPORTS; ++view) before[view] = world.Scene().GetViewDrawCount(view);
    calls.Take();
    game.Render(0.016f);
    EXPECT_EQ(drawsOf(calls.Take(), "cScene::RenderEnvironment"), 2);
    for (int32_t view = 0; view < cGame::NUM_VIEWPORTS; ++view)
        EXPECT_EQ(world.Scene().GetViewDrawCount(view), before[view] + (view == 14 || view == 17 ? 1 : 0)) << view;
    gSkipShadowsUnderBlackKeyLight = 1;
}

int32_t gGuideBars = 0;
int32_t gFrameRateLines = 0;
void CountGuideBar(float, float, float, float, const float*) { ++gGuideBars; }
void CountFrameRateLine(float, float, const float*, float, const char* text) {
    if (std::strncmp(text, "FPS: ", 5) == 0) ++gFrameRateLines;
}

TEST(GameObject, EveryDrawnFrameDrawsTheGuideBarsAndTheStatisticsOnce) {
    cGameWorld world;
    cGame& game = world.Game();
    gConfig.draw_safezone_debugline = true;
    gConfig.RenderPerformanceInfo = true;
    gGuideBars = gFrameRateLines = 0;
    SetStatsDrawers(CountFrameRateLine, CountGuideBar);
    // A frame skipped for catching up draws no overlay.
    game.AddCatchUpFrames(1);
    game.Render(0.125f);
    EXPECT_EQ(gGuideBars, 0);
    EXPECT_EQ(gFrameRateLines, 0);
    // Each drawn frame: the four safe-zone bars and one frame-rate line; the figures are first
    // computed once half a second of drawn frames has passed since the first.
    for (int32_t frame = 1; frame <= 5; ++frame) {
        game.Render(0.125f);
        EXPECT_EQ(gGuideBars, 4 * frame);
        EXPECT_EQ(gFrameRateLines, frame);
        EXPECT_FLOAT_EQ(game.GetFrameStatistics().mFrameTimeMs, frame < 5 ? 0.0f : 125.0f);
    }
    SetStatsDrawers(nullptr, nullptr);
}

TEST(GameObject, TheDecompressionBufferStatisticsJoinTheOverlayWhileTheirSwitchIsOn) {
    cGameWorld world;
    cGame& game = world.Game();
    const bool created = GetDebugRender() == nullptr;
    cDebugRender* debug = created ? CreateDebugRender() : GetDebugRender();
    ASSERT_NE(debug, nullptr);
    for (const bool on : {false, true}) {
        cAnimDecompressionBufferManager::sDrawStatistics = on;
        game.Render(0.016f);
        // The frame's texts are handed to the draw side's copy when the frame ends.
        int32_t headings = 0;
        const tDebugPrimitiveBlock& drawn = debug->GetBlock(1);
        for (int32_t i = 0; i < drawn.mTextCount; ++i)
            if (std::strcmp(drawn.mTexts[i].mText, "Skeleton decomp buffers: ") == 0) ++headings;
        EXPECT_EQ(headings, on ? 1 : 0) << "switch " << on;
    }
    cAnimDecompressionBufferManager::sDrawStatistics = false;
    if (created) DestroyDebugRender();
}

// A scene object whose whole state is one float, written as a key state every frame.
class cRecordedObject : public cSceneObject {
public:
    explicit cRecordedObject(cSceneBase* scene) : cSceneObject(scene, 2) {}
    int32_t WriteReplay(cReplayPacket& packet, int32_t) override {
        packet.WriteFloat(mValue);
        return REPLAY_WROTE_KEY;
    }
    float mValue = 0.0f;
};

bool HoldTheGame(void*, float) { return true; }

TEST(GameObject, SceneRecordsAReplayFrameAfterEachUpdateItGets) {
    cGameWorld world;
    cGame& game = world.Game();
    InitTimer();
    cLevel level;
    level.SetRunning(true);
    cLevel::SetInstance(&level);
    cScene& scene = world.Scene();
    ASSERT_NE(scene.GetReplayBuffer(), nullptr);
    ASSERT_NE(scene.GetShortReplayBuffer(), nullptr);
    {
        cRecordedObject object(&scene);
        ASSERT_NE(object.GetRegistration(), 0u);
        game.Update(SecondsToTicks(0.02f));
        const cReplayBuffer& buffer = *scene.GetReplayBuffer();
        ASSERT_EQ(buffer.GetTail(), 1);
        const tReplayEntry& entry = buffer.GetEntry(0);
        // The object, and the actors: those that play (the player slots) with a full record, the
        // inactive ones (the free NPC slots) with a change of no bytes.
        uint64_t written = object.GetRegistration(), key = object.GetRegistration();
        for (int32_t i = 0; i < NUM_ACTORS; ++i) {
            const cGameActor* actor = scene.GetActorManager()->GetActor(i);
            written |= actor->GetRegistration();
            if (!actor->IsInactive()) key |= actor->GetRegistration();
        }
        EXPECT_NE(key, object.GetRegistration());
        EXPECT_EQ(entry.mWrittenBits, written);
        EXPECT_EQ(entry.mKeyBits, key);
        EXPECT_FLOAT_EQ(buffer.GetNewestTime(), TicksToSeconds(scene.GetClock()));
        EXPECT_EQ(scene.GetShortReplayBuffer()->GetTail(), 0);  // made, never recorded into

        // While the game state manager holds the game the scene gets no update and records nothing.
        tGameStateHooks hooks;
        hooks.mUpdate = HoldTheGame;
        game.SetGameStateManager(nullptr, hooks);
        game.Update(SecondsToTicks(0.02f));
        EXPECT_EQ(buffer.GetTail(), 1);
        game.SetGameStateManager(nullptr, tGameStateHooks{});
        game.Update(SecondsToTicks(0.02f));
        EXPECT_EQ(buffer.GetTail(), 2);

        // The scene's reset empties its buffers.
        scene.Reset();
        EXPECT_FALSE(buffer.GetEntry(0).mValid);
        EXPECT_EQ(buffer.GetTail(), 0);
    }
    DestroyReplayPacket();
}

TEST(GameObject, UpdateRunsTheSceneThroughItsClockAndCountsFrames) {
    cGameWorld world;
    cGame& game = world.Game();
    InitTimer();
    cLevel level;
    level.SetRunning(true);
    cLevel::SetInstance(&level);
    uint32_t frames = world.Scene().GetFrameCount();
    game.Update(SecondsToTicks(0.02f));
    EXPECT_EQ(world.Scene().GetFrameCount(), frames + 1);  // brought up to viewport 14's clock
    EXPECT_EQ(world.Scene().GetClock(), game.GetViewport(14)->mClocks[0]);
    EXPECT_EQ(game.GetFrameCount(), 1u);
    game.Render(0.02f);
}

// The level shutdown puts the game's clocks back to zero: the game scene follows the main view back
// and goes on updating with the steps after it, rather than standing still until the view's clock has
// caught up with where the scene's stood.
TEST(GameObject, TheSceneFollowsTheMainViewsClockBackAfterTheClocksAreReset) {
    cGameWorld world;
    cGame& game = world.Game();
    InitTimer();
    cLevel level;
    level.SetRunning(true);
    cLevel::SetInstance(&level);
    cScene& scene = world.Scene();
    for (int32_t i = 0; i < 50; ++i) game.Update(SecondsToTicks(0.02f));
    ASSERT_GT(scene.GetClock(), SecondsToTicks(0.5f));
    game.ResetClocks();
    EXPECT_EQ(game.GetViewport(14)->mClocks[0], 0);
    // The first step takes the scene back to the view's clock; the steps after it update the scene.
    game.Update(SecondsToTicks(0.02f));
    EXPECT_EQ(scene.GetClock(), game.GetViewport(14)->mClocks[0]);
    const uint32_t frames = scene.GetFrameCount();
    for (int32_t i = 0; i < 3; ++i) game.Update(SecondsToTicks(0.02f));
    EXPECT_EQ(scene.GetFrameCount(), frames + 3) << "the scene stood still after the clocks were reset";
    EXPECT_EQ(scene.GetClock(), game.GetViewport(14)->mClocks[0]);
    EXPECT_LT(scene.GetClock(), SecondsToTicks(0.5f));
}

}  // namespace

namespace {

TEST(GameObject, OpenMissionActionAtTheEndOfAnUpdateAsserts) {
    cGameWorld world;
    InitTimer();
    gMissionActionExecutionLevel = 1;
    world.Game().Update(SecondsToTicks(0.01f));
    gMissionActionExecutionLevel = 0;
    EXPECT_TRUE(cAssertRecorder::Saw("mExecutionLevel <= 0"));
    cAssertRecorder::Clear();
    world.Game().Update(SecondsToTicks(0.01f));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

}  // namespace

namespace {

TEST(GameObject, ResumeClearsTheSceneInputRecords) {
    cGameWorld world;
    tInputActionRecord& record = world.Scene().EditInputActionRecord(3, 94);
    record.mState[0] = 1;
    record.mValue = 0.5f;
    record.mReady = 0;
    record.mTime = 2.0f;
    world.Game().SuspendAllViewports("SystemMenu");
    world.Game().ResumeAllViewports("SystemMenu");
    const tInputActionRecord& cleared = world.Scene().GetInputActionRecord(3, 94);
    EXPECT_EQ(cleared.mState[0], 0);
    EXPECT_EQ(cleared.mValue, 0.0f);
    EXPECT_EQ(cleared.mReady, 1);
    EXPECT_EQ(cleared.mTime, -9999.0f);
}

}  // namespace
