/*
 * Drives the render object through whole frames on a null device and checks what each frame
 * boundary does. A test fills the submit side through mRender, calls EndFrame to hand that work to
 * the draw side, then reads the device's call log, the queue counts or whether a resource still
 * lives. Most of the state behind this is double buffered, so many tests run two or three frames
 * to see a buffer, stack or target table come back to the submit side. With no draw thread
 * started, EndFrame also draws, so its effects can be checked as soon as it returns; tests that
 * call Init must wait or shut down first. The submit instance and several globals outlive a single
 * test, which is why the fixture clears them on both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"

namespace {

using graphics::eCall;
using testsupport::cAssertRecorder;

// Each test gets a fresh render object with the null device, and ends with none.
class FrameCycleTest : public ::testing::Test {
protected:
    // The submit instance is cleared before the creation because it is one shared object, and
    // entries left in its queues would otherwise run in this test's first frame.
    void SetUp() override {
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        ASSERT_NE(mRender, nullptr);
        // Taking the calls also empties the log, so what the creation itself did on the device
        // does not count in a test's call totals.
        Device().TakeCalls();
    }
    // Destruction comes before the clearing, so releases still queued at that point can run first.
    // The fence switch is put back here and not in the test that changes it, so a test that stops
    // early on a failed ASSERT cannot leave it changed for the next one.
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        gDisableEndFrameFence = true;
        cAssertRecorder::Clear();
    }
    // Fetched from the render object on each use and not kept, so it also names the right device
    // after a test has made a new one. The cast relies on the render object having been created
    // with the null device.
    graphics::cNullDevice& Device() { return *static_cast<graphics::cNullDevice*>(mRender->GetDevice()); }
    // A texture of the texture manager: a small image through the render object's creation.
    int32_t Texture(const char* name) {
        // Builds the file image in memory, so no test needs a texture on disk. The result is the
        // manager's handle, or -1 when there is no render object to make it.
        const std::vector<uint8_t> image = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF000000u)));
        return mRender->CreateTextureFromFile(image.data(), image.size(), name, MAP_RENDER, 0, 0);
    }
    // Asks by handle, so it can still be called after the release: a freed handle gives null.
    bool Live(int32_t model) { return mRender->GetResource(model) != nullptr; }
    bool TextureLive(int32_t texture) { return mRender->GetTexture(texture) != nullptr; }
    // A render target's active flag and colour target, in both tables or only the submit one.
    void ShowTarget(int32_t target, bool active, int32_t colour, bool submitOnly = false) {
        // Tests switch a target off again with active false and colour -1. With submitOnly left
        // false that reaches both tables, so it also ends a target that had been shown in only one
        // of them.
        mRender->SetRenderTargetFlag(target, active, submitOnly);
        mRender->SetRenderTargetInfo(target, 0, colour, submitOnly);
    }

    // Runs the body on another thread and fails, rather than hangs, when it does not end.
    template <typename tBody>
    void UnderWatchdog(tBody body) {
        // The async policy is named because a deferred task would run only when asked for, and
        // wait_for would then report it as deferred and not as ready.
        std::future<void> done = std::async(std::launch::async, body);
        ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // Rethrows on the test's thread whatever the body threw. An ASSERT failing inside the body
        // leaves only the body, while its failure still counts for the test.
        done.get();
    }

    // Borrowed: CreateRenderObject and DestroyRenderObject govern what it points to. A test that
    // destroys the render object creates another before it ends, so that TearDown has one to
    // destroy.
    cDrawRender* mRender = nullptr;
};

TEST_F(FrameCycleTest, CreationGivesBothInstancesAndDestructionClearsThem) {
    EXPECT_TRUE(RenderObjectExists());
    // The submit and the draw side are two views of one object, so what a test queues through
    // mRender is what the static submit instance holds.
    EXPECT_EQ(static_cast<cSubmitRender*>(mRender), &cSubmitRender::Instance());
    EXPECT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
    EXPECT_TRUE(mRender->IsReadyToRender(0.016f));
    DestroyRenderObject();
    EXPECT_FALSE(RenderObjectExists());
    EXPECT_EQ(cDrawRender::DrawInstance(), nullptr);
    // Leaves a render object for TearDown, and fetches the pointer again as it was null in
    // between.
    ASSERT_TRUE(CreateRenderObject());
    mRender = cDrawRender::DrawInstance();
}

// What the draw side puts back around every render target pass and in the trigger-wait round.
std::vector<eCall> UnbindCalls() {
    // The list holds 26 calls: 16 samplers, 4 streams, the index buffer, both shaders, the vertex
    // declaration and two render states. Those two are the depth bias and the slope scaled depth
    // bias, as the test of WaitForAllDrawsFinished checks by argument.
    std::vector<eCall> calls;
    for (int32_t sampler = 0; sampler < 16; ++sampler) calls.push_back(eCall::SetTexture);
    for (int32_t stream = 0; stream < 4; ++stream) calls.push_back(eCall::SetStreamSource);
    for (eCall call : {eCall::SetIndices, eCall::SetVertexShader, eCall::SetPixelShader, eCall::SetVertexDeclaration,
                       eCall::SetRenderState, eCall::SetRenderState})
        calls.push_back(call);
    return calls;
}

// Drops objects and arguments, so that whole frames can be compared by the kind and order of their
// calls.
std::vector<eCall> CallKinds(const std::vector<graphics::tCall>& log) {
    std::vector<eCall> calls;
    for (const graphics::tCall& call : log) calls.push_back(call.mCall);
    return calls;
}

// Nothing is submitted in either frame, so this pins down the fixed cost of a frame: 4 opening
// calls, the 26 unbinding calls twice and 4 closing ones, 60 in each frame and 120 in the expected
// list.
TEST_F(FrameCycleTest, EveryEndFrameDrawsOneSceneAndCountsTheFrameEmptyOrNot) {
    const uint32_t frame = mRender->GetFrameNumber();
    const int32_t parity = mRender->GetFrameParity();
    for (int32_t i = 0; i < 2; ++i) {
        mRender->BeginFrame(0.016f);
        mRender->EndFrame();
    }
    EXPECT_EQ(mRender->GetFrameNumber(), frame + 2);
    // The parity alternates with the frame number, so two frames bring it back to where it
    // started.
    EXPECT_EQ(mRender->GetFrameParity(), parity);
    // The device check, then the frame: scene, kept surfaces, the render target pass opened and closed.
    std::vector<eCall> frameCalls = {eCall::TestCooperativeLevel, eCall::BeginScene, eCall::GetRenderTarget,
                                     eCall::GetDepthStencilSurface};
    const std::vector<eCall> unbind = UnbindCalls();
    frameCalls.insert(frameCalls.end(), unbind.begin(), unbind.end());
    frameCalls.insert(frameCalls.end(), unbind.begin(), unbind.end());
    // The two releases give back the colour and depth surfaces that the frame fetched at its
    // start; without them each frame would leave a reference on both.
    frameCalls.insert(frameCalls.end(), {eCall::Release, eCall::Release, eCall::EndScene, eCall::Present});
    std::vector<eCall> expected = frameCalls;
    expected.insert(expected.end(), frameCalls.begin(), frameCalls.end());
    // The first frame's restore of the device defaults brings the device's states there; the second
    // frame finds them set and sets nothing.
    std::vector<eCall> calls = CallKinds(Device().TakeCalls());
    const auto isState = [](eCall call) {
        return call == eCall::SetRenderState || call == eCall::SetSamplerState || call == eCall::SetTextureStageState;
    };
    // The search finds the first frame's call, and the range starts just behind it. It ends at the
    // first call that is no state call, which is the first SetTexture of the unbinding, so the two
    // render states that close the unbinding stay in the list.
    const auto restore = std::find(calls.begin(), calls.end(), eCall::GetDepthStencilSurface) + 1;
    const auto restored = std::find_if_not(restore, calls.end(), isState);
    // Makes sure that the first frame did restore states. Otherwise the erase would remove nothing
    // and the comparison would pass without having shown it.
    EXPECT_GT(restored - restore, 0);
    calls.erase(restore, restored);
    EXPECT_EQ(calls, expected);
    // Outside a render target pass no target is current, which reads as -1.
    EXPECT_EQ(mRender->GetCurrentRenderTarget(), -1);
    EXPECT_TRUE(mRender->AreRenderTargetsDone());
}

TEST_F(FrameCycleTest, TheFenceRunsOnlyWhileNotSwitchedOff) {
    gDisableEndFrameFence = false;
    // Three polls are scripted to find the query unfinished, so the frame needs a fourth to see it
    // done: 3 + 1 gives the 4 GetQueryData calls below.
    Device().ScriptQueryPolls(3);
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::CreateQuery), 1);
    EXPECT_EQ(Device().CountCalls(eCall::GetQueryData), 4);
    gDisableEndFrameFence = true;
    mRender->EndFrame();
    // The log is not emptied between the frames, so a count that stays at 1 means the second frame
    // made no query.
    EXPECT_EQ(Device().CountCalls(eCall::CreateQuery), 1);
}

// The check is strict, so one entry of the capacity is never handed out. From 65534 used, one more
// gives 65535, which is below 65536 and passes; the next would give 65536 and is refused with an
// assertion and null.
TEST_F(FrameCycleTest, COORD4sStopShortOfTheCapacityAndComeBackEachFrame) {
    const int32_t capacity = mRender->GetMaxCOORD4s();
    EXPECT_EQ(capacity, 65536);
    ASSERT_NE(mRender->AllocateCOORD4s(capacity - 2), nullptr);
    EXPECT_NE(mRender->AllocateCOORD4s(1), nullptr);  // 65534 used
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mRender->AllocateCOORD4s(1), nullptr);  // 65535 used
    EXPECT_TRUE(cAssertRecorder::Saw("mUsedCOORD4s + count < mMaxCOORD4s"));
    // A request for no entries gives null as well, although 65535 + 0 would pass the bound, so a
    // caller cannot use it to learn the current position.
    const COORD4* first = mRender->AllocateCOORD4s(0);
    EXPECT_EQ(first, nullptr);
    mRender->EndFrame();
    // The frame's end resets the count and changes to the second buffer, so the draw side can go
    // on reading the constants of the frame just handed over.
    EXPECT_EQ(mRender->GetUsedCOORD4s(), 0);
    COORD4* block = mRender->AllocateCOORD4s(4);
    EXPECT_EQ(block, mRender->GetCOORD4Buffer(1));  // the other buffer
}

// The model is queued first but with the longer delay, so it stands in front of entries that are
// due earlier. The first EndFrame must release the set and the memory from behind it, and the
// second the model.
TEST_F(FrameCycleTest, HandleReleasesWaitTheirFramesInOrder) {
    const int32_t one = Texture("one");
    const int32_t set = mRender->GetTextureSetManager()->AllocateTextureSet("set", 0);
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 2);
    // Queueing takes the handle over by writing -1 through the pointer, so the caller cannot go on
    // using a resource that is due to be freed.
    EXPECT_EQ(handle, -1);
    handle = set;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_TEXTURE_SET, &handle, 1);
    // The queue owns the block from here on. Without a frame count it goes at the next EndFrame,
    // which is why only the model is still counted after that.
    mRender->QueueMemoryRelease(new uint8_t[16]);
    mRender->EndFrame();
    EXPECT_FALSE(mRender->GetTextureSetManager()->IsValid(set));
    EXPECT_TRUE(Live(model));
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 1);
    mRender->EndFrame();
    EXPECT_FALSE(Live(model));
    // The texture was never queued, so it shows that the passes over the list free nothing else.
    EXPECT_TRUE(TextureLive(one));
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 0);
}

// A delay of zero would mean freeing at once, while the frame being built may still name the
// model. The call asserts but keeps the entry, which then goes at the first EndFrame.
TEST_F(FrameCycleTest, AFrameCountOfZeroAssertsAndCountsAsOne) {
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 0);
    EXPECT_TRUE(cAssertRecorder::Saw("0 < frameToDefer"));
    mRender->EndFrame();
    EXPECT_FALSE(Live(model));
}

// Queues three entries more than the list's size and then a model with a longer delay, so the
// model is added when the list is already over full. The count of LIST_SIZE + 4 shows that no
// entry was dropped or released early to make room.
TEST_F(FrameCycleTest, AFullHandleListLosesNoRelease) {
    const int32_t count = cSubmitRender::HANDLE_RELEASE_LIST_SIZE + 3;
    for (int32_t i = 0; i < count; ++i) mRender->QueueMemoryRelease(new uint8_t[1]);
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 2);
    EXPECT_EQ(mRender->GetHandleReleaseCount(), count + 1);
    mRender->EndFrame();
    // The memory blocks were due after one frame and are gone; the model still has one frame to
    // wait.
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 1);  // the model, kept in order behind nothing
    mRender->EndFrame();
    EXPECT_FALSE(Live(model));
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 0);
}

// After one frame the delays left are 2 for the second texture and 4 for the model.
// WaitForAllDrawsFinished does not count them down: with no draw outstanding nothing can still use
// the resources, so it frees them whatever their delay.
TEST_F(FrameCycleTest, TexturesWaitForTheirPresentsAndWaitForAllDrawsReleasesEverything) {
    const int32_t soon = Texture("soon");
    const int32_t later = Texture("later");
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    mRender->QueueTextureRelease(soon, 1);
    mRender->QueueTextureRelease(later, 3);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 5);
    mRender->EndFrame();
    EXPECT_FALSE(TextureLive(soon));
    EXPECT_TRUE(TextureLive(later));
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_FALSE(TextureLive(later));
    EXPECT_FALSE(Live(model));
    EXPECT_EQ(mRender->GetPendingReleaseCount(), 0);
    EXPECT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
}

TEST_F(FrameCycleTest, OtherListsRunAtEndFrame) {
    struct cCounted : cSubmitRender::cDeferredDelete {
        explicit cCounted(int32_t* deleted) : mDeleted(deleted) {}
        // Counts through the virtual destructor, so the test sees that the queue deletes the
        // object through its base class and does so once.
        ~cCounted() override { ++*mDeleted; }
        int32_t* mDeleted;
    };
    static int32_t dynamicReleased = 0;
    // The lambda below captures nothing and can therefore reach only a static. It is set to zero
    // here because a static keeps its value when the test is repeated in one process.
    dynamicReleased = 0;
    int32_t deleted = 0;
    mRender->SetDynamicModelRelease([](int32_t) { ++dynamicReleased; });
    mRender->QueueModelDelete(new cCounted(&deleted));
    tHWMaterial material;
    // The queue is given the address of a local, so the EndFrame that builds the material must run
    // before this test returns.
    mRender->QueueMaterialBuild(&material);
    // The number 7 names no model. The release function set above ignores its argument and only
    // counts that it was called.
    mRender->QueueDynamicModelRelease(7);
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    mRender->QueueModelRelease(model);
    mRender->EndFrame();
    EXPECT_EQ(deleted, 1);
    EXPECT_NE(material.GetEnvironmentSet(), -1);
    EXPECT_EQ(dynamicReleased, 1);
    EXPECT_FALSE(Live(model));
    // The build gave the material its constant set, so that is returned while the render object
    // and its managers still exist.
    material.ReleaseConstants();
    // Takes the test's function out again, as the submit instance outlives this test.
    mRender->SetDynamicModelRelease(nullptr);
}

TEST_F(FrameCycleTest, WhatIsStillQueuedIsReleasedNotDroppedWhenTheObjectGoes) {
    struct cCounted : cSubmitRender::cDeferredDelete {
        explicit cCounted(int32_t* deleted) : mDeleted(deleted) {}
        ~cCounted() override { ++*mDeleted; }
        int32_t* mDeleted;
    };
    // Destroyed and then cleared, as a test's end does it; or cleared while it still exists.
    for (const bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroyed, then cleared" : "cleared");
        int32_t deleted = 0;
        // Queued entries point at the local counter, so they must be deleted within this pass of
        // the loop. The delays of 3 to 5 frames are never reached, as no EndFrame runs: only the
        // clean-up can release them.
        mRender->QueueMemoryRelease(new cCounted(&deleted), 5);
        mRender->QueueModelDelete(new cCounted(&deleted));
        const int32_t texture = Texture("late");
        mRender->QueueTextureRelease(texture, 3);
        const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
        int32_t handle = model;
        mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 4);
        if (destroyFirst) DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        // One object came from the memory list and one from the model list. A total of 2 means
        // that each was deleted once, also when both the destruction and the clearing went over
        // the queues.
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(cSubmitRender::Instance().GetPendingReleaseCount(), 0);
        if (!destroyFirst) DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        // Both orders end without a render object, so each pass makes one for the next pass and
        // the last one for TearDown.
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
    }
}

TEST_F(FrameCycleTest, TextureLocksHoldEightAndAreTakenDuringTheFrame) {
    const int32_t texture = Texture("movie");
    // The same texture and level is added each time, and every addition takes an entry of its own:
    // the limit is on entries and not on different textures.
    for (int32_t i = 0; i < cDrawRender::MAX_TEXTURE_LOCKS; ++i) EXPECT_TRUE(mRender->AddTextureLock(texture, 0));
    EXPECT_FALSE(mRender->AddTextureLock(texture, 0));
    EXPECT_EQ(mRender->GetTextureLockCount(0), 8);
    // The first entry matches and the result is 0. A texture that is in no entry gives 7, the
    // number of entries left, and removes nothing.
    EXPECT_EQ(mRender->RemoveTextureLock(texture, 0), 0);
    EXPECT_EQ(mRender->RemoveTextureLock(texture + 100, 0), 7);
    while (mRender->GetTextureLockCount(0) > 1) mRender->RemoveTextureLock(texture, 0);
    // The loop above left a single lock, so the frame should lock and unlock the texture on the
    // device exactly once.
    Device().TakeCalls();
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::LockTexture), 1);
    EXPECT_EQ(Device().CountCalls(eCall::UnlockTexture), 1);
    EXPECT_EQ(mRender->GetLockedTexturePointer(texture, 0), nullptr);  // unlocked again after the take-over
}

TEST_F(FrameCycleTest, SubstitutionsHoldSixteen) {
    // The handles are plain numbers, as no frame is drawn and the list does not look the textures
    // up. The last addition, 16 to 116, finds the list full and is ignored.
    for (int32_t i = 0; i < 17; ++i) mRender->AddTextureSubstitution(i, 100 + i, 3);
    EXPECT_EQ(mRender->GetTextureSubstitutionCount(), 16);
    // An entry is removed only when the texture, its substitute and the target all match. Texture
    // 1 was added with 101, so asking with 999 leaves the count at 16.
    mRender->RemoveTextureSubstitution(1, 999, 3);
    EXPECT_EQ(mRender->GetTextureSubstitutionCount(), 16);
    mRender->RemoveTextureSubstitution(1, 101, 3);
    EXPECT_EQ(mRender->GetTextureSubstitutionCount(), 15);
}

// Callbacks are plain functions that get only the target number, so they leave their record in a
// global. Each test clears it before use.
std::vector<int32_t> gCallbacks;
void Before(int32_t target) { gCallbacks.push_back(target); }
// The offset keeps the two callbacks apart in one list: for target 6, Before leaves 6 and After
// leaves 1006.
void After(int32_t target) { gCallbacks.push_back(1000 + target); }

// Each frame gives 5, 6, 1006: target 5 stops after its first callback, as it has nothing to draw
// into, and target 6 runs both. Two frames are drawn so that both render target tables are seen.
TEST_F(FrameCycleTest, ATargetWithTextureMinusTwoGetsOnlyItsBeforeCallback) {
    gCallbacks.clear();
    mRender->SetRenderTargetCallbacks(5, Before, After);
    mRender->SetRenderTargetCallbacks(6, Before, After);
    ShowTarget(5, true, cDrawRender::NO_DRAW_TEXTURE);
    ShowTarget(6, true, 0);
    mRender->EndFrame();
    mRender->EndFrame();
    EXPECT_EQ(gCallbacks, (std::vector<int32_t>{5, 6, 1006, 5, 6, 1006}));
    mRender->SetRenderTargetCallbacks(5, nullptr, nullptr);
    mRender->SetRenderTargetCallbacks(6, nullptr, nullptr);
    ShowTarget(5, false, -1);
    ShowTarget(6, false, -1);
}

// A depth-only target (the shadow cascades') draws with the device's colour writes off, and the targets
// after it have them back; a target without the option leaves them as they are.
TEST_F(FrameCycleTest, ADepthOnlyTargetDrawsWithColourWritesOffAndGivesThemBack) {
    // Each use empties the log, so the values it returns belong to the frames since the last use.
    auto colourWrites = [&] {
        std::vector<uint32_t> values;
        for (const graphics::tCall& call : Device().TakeCalls())
            if (call.mCall == eCall::SetRenderState && call.mArguments[0] == graphics::D3DRS_COLORWRITEENABLE)
                values.push_back(call.mArguments[1]);
        return values;
    };
    ShowTarget(6, true, 0);
    mRender->EndFrame();
    // This holds for the first frame too: its restore of the device defaults must not touch the
    // colour writes either.
    EXPECT_TRUE(colourWrites().empty());
    mRender->SetRenderTargetOption(6, RENDER_TARGET_OPTION_DEPTH_ONLY, 1);
    mRender->EndFrame();
    // The mask goes to 0 before the target draws and to 0xF, the bits of all four channels, after
    // it. A missing second value would leave later targets without colour.
    EXPECT_EQ(colourWrites(), (std::vector<uint32_t>{0u, 0xFu}));
    mRender->SetRenderTargetOption(6, RENDER_TARGET_OPTION_DEPTH_ONLY, 0);
    ShowTarget(6, false, -1);
}

TEST_F(FrameCycleTest, TheDrawThreadHandsOverFramesAndEndsAtShutdown) {
    // The threads are set up on the test's own thread, before the body starts on another one and
    // creates the draw thread through Init.
    InitThreads();
    UnderWatchdog([this] {
        // A baseline, so that the check at the end holds whatever the counter stood at.
        const int32_t drawn = mRender->GetDrawnFrames();
        ASSERT_TRUE(mRender->Init());
        EXPECT_TRUE(mRender->HasDrawThread());
        const int32_t texture = Texture("drawn");
        const int32_t frames = 20;
        for (int32_t i = 0; i < frames; ++i) {
            mRender->BeginFrame(0.016f);
            // Queued in the first of twenty frames, so the release has to pass through frames that
            // the draw thread handles, and not through draws made by EndFrame itself.
            if (i == 0) mRender->QueueTextureRelease(texture, 1);
            mRender->EndFrame();
        }
        cDrawRender::WaitForAllDrawsFinished();
        // The second call finds nothing left to draw and must still return, not wait for a frame
        // that will not come.
        cDrawRender::WaitForAllDrawsFinished();
        EXPECT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
        EXPECT_FALSE(TextureLive(texture));
        mRender->Shutdown();
        EXPECT_FALSE(mRender->HasDrawThread());
        // Every frame handed over was drawn before the thread ended.
        EXPECT_EQ(Device().CountCalls(eCall::Present), frames);
        EXPECT_EQ(Device().CountCalls(eCall::BeginScene), frames);
        EXPECT_EQ(mRender->GetDrawnFrames(), drawn + frames);
    });
}

// Destruction joins the draw thread before it frees what the thread draws with, even with frames
// handed over and not yet waited for.
TEST_F(FrameCycleTest, DestructionJoinsTheDrawThreadFirst) {
    // Each frame carries a glyph and a draw node, so the draw thread has real data to read while
    // the main thread goes on to the destruction. Without the join, the buffers could be freed
    // under a frame still being drawn.
    InitThreads();
    UnderWatchdog([this] {
        ASSERT_TRUE(mRender->Init());
        for (int32_t i = 0; i < 5; ++i) {
            ASSERT_NE(mRender->AllocateTextGlyphs(1), nullptr);
            // The high key runs from 5 down to 1, so the nodes of the five frames differ.
            mRender->PushDrawNode(tDrawNode{0, static_cast<uint32_t>(5 - i), 0});
            mRender->EndFrame();
        }
        DestroyRenderObject();
        // The instance itself outlives the destruction, so it may still be asked. What it had
        // allocated is gone: the command buffer reads as null and a glyph request gives null, with
        // no access to freed memory.
        EXPECT_FALSE(mRender->HasDrawThread());
        EXPECT_FALSE(RenderObjectExists());
        EXPECT_EQ(mRender->GetCommandBuffer(), nullptr);
        EXPECT_EQ(mRender->AllocateTextGlyphs(1), nullptr);
        ASSERT_TRUE(CreateRenderObject());
    });
}

TEST_F(FrameCycleTest, WaitForAllDrawsWithoutADrawThreadStillReleases) {
    const int32_t texture = Texture("t");
    // No EndFrame follows, so the nine frames never pass; the wait alone has to free the texture.
    mRender->QueueTextureRelease(texture, 9);
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_FALSE(TextureLive(texture));
    DestroyRenderObject();
    // No render object at all: no texture manager makes textures, and the wait still returns.
    EXPECT_EQ(Texture("u"), -1);
    // The handle is stale by now and there is no manager to give it to. The queue must cope with
    // both.
    mRender->QueueTextureRelease(texture, 9);
    cDrawRender::WaitForAllDrawsFinished();
    ASSERT_TRUE(CreateRenderObject());
}

TEST_F(FrameCycleTest, BeginFrameStartsTheSubmitFrameAfresh) {
    const int32_t parity = mRender->GetRenderParity();
    // Two fields are changed first, so that the values read after BeginFrame prove a reset and not
    // just an untouched default.
    mRender->GetDrawDescription().mTextures[3] = 12;
    mRender->GetDrawDescription().mIndexBuffer = 4;
    mRender->BeginFrame(0.02f);
    // BeginFrame flips this parity between 0 and 1, which is a different value from the frame
    // parity that the frame's end moves on.
    EXPECT_EQ(mRender->GetRenderParity(), parity ^ 1);
    EXPECT_EQ(mRender->GetFrameTime(), 0.02f);
    EXPECT_EQ(mRender->GetDrawDescription().mTextures[3], -1);
    EXPECT_EQ(mRender->GetDrawDescription().mIndexBuffer, -1);
    EXPECT_EQ(mRender->GetDrawDescription().mDrawState[0], 0xFFFFFFu);
    EXPECT_EQ(mRender->GetDrawDescription().mDrawState[1], 0xFFFFFFFFu);
}

// A set released on a stack is freed when that stack is next reset: two frame boundaries later, once
// the draw thread drew every frame that could name it.
TEST_F(FrameCycleTest, StacksSwapRolesAndFreeTheirReleasesTwoFramesLater) {
    cShaderConstantSetManager& sets = *mRender->GetShaderConstantSetManager();
    cShaderConstantSetStack* first = mRender->GetShaderConstantSetStack();
    const int32_t set = sets.AllocateHandle();
    ASSERT_GE(set, 0);
    // The set is pushed and popped, so the stack has named it in this frame and is empty again
    // before the release. The draw side may still read that use, so ReleaseSet only notes the
    // handle and returns it.
    first->Push(set, 0);
    first->Pop(0);
    EXPECT_EQ(first->ReleaseSet(set), set);
    cDynamicTextureSetManager& textureSets = *mRender->GetDynamicTextureSetManager();
    cDynamicTextureSetBuilder* builder = mRender->GetDynamicTextureSetBuilder();
    const int32_t textureSet = textureSets.AllocateHandle();
    builder->AddRelease(textureSet);

    // The first EndFrame gives the stack and the builder to the draw side without resetting them,
    // so both managers still count their one handle.
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetDrawShaderConstantSetStack(), first);
    EXPECT_NE(mRender->GetShaderConstantSetStack(), first);
    EXPECT_EQ(mRender->GetDrawDynamicTextureSetBuilder(), builder);
    EXPECT_EQ(sets.GetCount(), 1);  // the draw thread may still read it
    EXPECT_EQ(textureSets.GetCount(), 1);
    // The second EndFrame brings both back to the submit side. That is when they are reset and
    // their noted handles go back to the managers, which drops both counts to 0.
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetShaderConstantSetStack(), first);
    EXPECT_EQ(sets.GetCount(), 0);
    EXPECT_EQ(textureSets.GetCount(), 0);
    EXPECT_EQ(first->GetReleaseCount(), 0);
    EXPECT_EQ(first->GetNodeCount(), 0);
}

// The set is pushed and never popped. The first EndFrame only hands the stack over and says
// nothing; the second one resets it, finds a set still on it, asserts and empties it, so that the
// error does not carry on into later frames.
TEST_F(FrameCycleTest, ASetLeftPushedAcrossTheFrameAsserts) {
    cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
    EXPECT_EQ(stack->Push(mRender->GetShaderConstantSetManager()->AllocateHandle(), 0), 1);
    mRender->EndFrame();
    EXPECT_FALSE(cAssertRecorder::Saw("You have probably tried to push a set across multiple frames"));
    mRender->EndFrame();
    EXPECT_TRUE(cAssertRecorder::Saw("You have probably tried to push a set across multiple frames"));
    EXPECT_EQ(stack->GetDepth(), 0);
}

std::vector<int32_t> gDrawn;
void AfterDraw(int32_t target) { gDrawn.push_back(target); }

// Persistent settings go into both render target tables; a submit-only one reaches the draw side with
// the frame it was written in and stays in that one table, drawn every other frame.
TEST_F(FrameCycleTest, RenderTargetTablesChangeRolesAtEndFrame) {
    // With the tables called A and B, target 7 is in both and 8 only in A. The frames draw A, B
    // and A again, which gives 7 8, then 7, then 7 8.
    gDrawn.clear();
    mRender->SetRenderTargetCallbacks(7, nullptr, AfterDraw);
    mRender->SetRenderTargetCallbacks(8, nullptr, AfterDraw);
    ShowTarget(7, true, 0);
    ShowTarget(8, true, 0, true);
    mRender->EndFrame();
    mRender->EndFrame();
    mRender->EndFrame();
    EXPECT_EQ(gDrawn, (std::vector<int32_t>{7, 8, 7, 7, 8}));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    for (int32_t target : {7, 8}) {
        mRender->SetRenderTargetCallbacks(target, nullptr, nullptr);
        // Written to both tables, so target 8 is switched off in the one that has it, whichever
        // side holds that table now.
        ShowTarget(target, false, -1);
    }
}

TEST_F(FrameCycleTest, DeferredVertexBuffersGoAtTheThirdEndFrameAndNoneIsLost) {
    const int32_t buffer = mRender->CreateVertexBufferForDeclaration(4, 16, 0, "one frame", 0);
    const int32_t late = mRender->CreateVertexBufferForDeclaration(4, 16, 0, "one too many", 0);
    ASSERT_NE(buffer, -1);
    ASSERT_NE(late, -1);
    cVertexBufferManager& buffers = *mRender->GetVertexBufferManager();
    // The device objects are noted while the handles are valid. Once a buffer is freed the manager
    // can no longer tell which object it had, and the test must show that the device object went
    // too.
    const graphics::tObject objects[] = {buffers.GetObject(buffer).mBuffer, buffers.GetObject(late).mBuffer};
    mRender->QueueDeferredVertexBufferRelease(-1);  // no buffer: nothing queued
    EXPECT_EQ(mRender->GetDeferredVertexBufferReleaseCount(), 0);
    mRender->QueueDeferredVertexBufferRelease(buffer);
    // A full frame of releases sends the next one to the handle list.
    std::vector<int32_t> fillers;
    // Starts at 1 because the first buffer already holds one entry of the frame's list, so the
    // fillers use up exactly what is left.
    for (int32_t i = 1; i < gRenderCapacities.mDeferredVertexBufferReleases; ++i) {
        fillers.push_back(mRender->CreateVertexBufferForDeclaration(1, 16, 0, "filler", 0));
        ASSERT_NE(fillers.back(), -1);
        mRender->QueueDeferredVertexBufferRelease(fillers.back());
    }
    mRender->QueueDeferredVertexBufferRelease(late);
    // The release that found the list full is the only entry in the handle list. It has to go at
    // the same frame as the others, or the draw side could lose a buffer it still reads.
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 1);
    for (int32_t frame = 1; frame <= 3; ++frame) {
        // Checked before each of the three calls, so the buffers are seen alive after the first
        // and second EndFrame and gone only after the third.
        EXPECT_TRUE(buffers.IsValid(buffer)) << frame;
        EXPECT_TRUE(buffers.IsValid(late)) << frame;
        for (graphics::tObject object : objects) EXPECT_TRUE(Device().IsLive(object)) << frame;
        mRender->EndFrame();
    }
    EXPECT_FALSE(buffers.IsValid(buffer));
    EXPECT_FALSE(buffers.IsValid(late));
    for (int32_t filler : fillers) EXPECT_FALSE(buffers.IsValid(filler));
    for (graphics::tObject object : objects) EXPECT_FALSE(Device().IsLive(object));
    EXPECT_EQ(mRender->GetDeferredVertexBufferReleaseCount(), 0);
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 0);
    // A full list is a normal case with a second place to go, so it must not assert.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    const int32_t again = mRender->CreateVertexBufferForDeclaration(4, 16, 0, "waited for", 0);
    ASSERT_NE(again, -1);
    const graphics::tObject againObject = buffers.GetObject(again).mBuffer;
    mRender->QueueDeferredVertexBufferRelease(again);
    // As with the other queues, waiting for the draws replaces the three frames and frees the
    // buffer at once.
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_FALSE(buffers.IsValid(again));
    EXPECT_FALSE(Device().IsLive(againObject));
}

TEST_F(FrameCycleTest, DrawNodesAreHandedOverAndSortedByKey) {
    // The fields in order are a first value, the high key and the low key. Sorting goes by the
    // high key and then the low one, so the pushed keys 2/5, 1/9, 2/1, 1/3 come out as 1/3, 1/9,
    // 2/1, 2/5.
    const tDrawNode nodes[] = {{0, 2, 5}, {0, 1, 9}, {0, 2, 1}, {0, 1, 3}};
    for (const tDrawNode& node : nodes) EXPECT_TRUE(mRender->PushDrawNode(node));
    EXPECT_EQ(mRender->GetDrawNodeCount(), 4);
    mRender->EndFrame();
    // The submit list is empty at once, while the sorted nodes stay readable on the draw side
    // until the next frame replaces them.
    EXPECT_EQ(mRender->GetDrawNodeCount(), 0);
    ASSERT_EQ(mRender->GetDrawSideNodeCount(), 4);
    const tDrawNode* drawn = mRender->GetDrawSideNodes();
    const uint32_t expected[][2] = {{1, 3}, {1, 9}, {2, 1}, {2, 5}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[i].mKeyHigh, expected[i][0]) << i;
        EXPECT_EQ(drawn[i].mKeyLow, expected[i][1]) << i;
    }
    EXPECT_EQ(mRender->GetDrawNodeHighWaterMark(), 4);
    for (int32_t i = 0; i < cSubmitRender::MAX_DRAW_NODES; ++i) mRender->PushDrawNode(tDrawNode{});
    // A full list refuses the node and returns false without a write past its end; the nodes
    // already in it are still handed over.
    EXPECT_FALSE(mRender->PushDrawNode(tDrawNode{}));
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetDrawSideNodeCount(), cSubmitRender::MAX_DRAW_NODES);
}

TEST_F(FrameCycleTest, TheCommandBuffersFlipAndFrameConstantsCanBeReferenced) {
    cRenderCommandBuffer& buffers = *mRender->GetCommandBuffer();
    EXPECT_EQ(buffers.GetWords(), DRAW_NODE_WORD_OFFSET_LIMIT);
    const int32_t submit = buffers.GetSubmitIndex();
    // The clear command takes two words, so the write position moves from 0 to 2.
    ASSERT_TRUE(buffers.GetWriter().Clear(graphics::D3DCLEAR_TARGET, 0xFF00FF00u));
    // Noted before the flip, to show below that the draw side gets this very buffer and not a copy
    // of it.
    const uint32_t* written = buffers.GetSubmitBuffer();
    EXPECT_EQ(buffers.GetWritePosition(), 2u);
    mRender->EndFrame();
    EXPECT_EQ(buffers.GetSubmitIndex(), submit ^ 1);
    EXPECT_EQ(buffers.GetWritePosition(), 0u);
    EXPECT_EQ(buffers.GetDrawBuffer(), written);
    EXPECT_EQ(CommandOpcode(written[0]), static_cast<uint32_t>(CMD_CLEAR));
    COORD4* constants = mRender->AllocateCOORD4s(2);
    // Commands are made of 32-bit words, so constants go into them as a reference and not as a
    // pointer. Resolving it with the size in bytes of the two entries must give the same address
    // back.
    const uint32_t reference = MakeCommandReference(constants);
    EXPECT_NE(reference, NO_COMMAND_REFERENCE);
    EXPECT_EQ(ResolveCommandReference(reference, 2 * sizeof(COORD4)), constants);
}

TEST_F(FrameCycleTest, TheProfilerFrameNumberReachesTheDrawSide) {
    mRender->mFrameCounter = 41;
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetDrawProfilerFrameNumber(), 41u);
    // The counter is a member of the shared instance, so it is put back for the tests that follow.
    mRender->mFrameCounter = 0;
}

// These counters are global because the device callback and the exit hook are plain functions. The
// tests that use them set them to zero first.
int32_t gResets = 0;
void CountReset(void*) { ++gResets; }
int32_t gFatalExits = 0;
void CountFatalExit(int32_t code, const char*, const char*) {
    EXPECT_EQ(code, -1);
    ++gFatalExits;
}

// The device the hardware layer creates over a null interface, so that EndFrame checks it.
void InitialiseNullDevice(cDrawRender& render) {
    // The interface has to be set before InitDevice, which creates the device through it. The
    // settings and the call name the same size.
    render.SetInterface(new graphics::cNullInterface());
    tDisplaySettings settings;
    settings.mWidth = 1280;
    settings.mHeight = 720;
    render.SetDisplaySettings(settings);
    ASSERT_TRUE(render.InitDevice(1280, 720, 0, 0, 0));
}

TEST_F(FrameCycleTest, ALostDeviceIsResetOnceItCanBe) {
    InitialiseNullDevice(*mRender);
    gResets = 0;
    mRender->RegisterDeviceCallback(CountReset, 1, nullptr);
    // While the device is lost it cannot be reset, so the frame may only ask for its state and
    // must try nothing further.
    Device().ScriptLost(true);
    Device().TakeCalls();
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::TestCooperativeLevel), 1);
    EXPECT_EQ(Device().CountCalls(eCall::Reset), 0);
    Device().ScriptLost(false);
    Device().TakeCalls();
    mRender->EndFrame();
    // Managed copies dropped, the reset, then the draw side's caches and the reset callbacks.
    const std::vector<eCall> calls = CallKinds(Device().TakeCalls());
    // Only the first three calls are compared, as their order is what matters: the state is asked,
    // the managed copies are dropped and then the device is reset. The size is checked first so
    // that the range below exists.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<eCall>(calls.begin(), calls.begin() + 3),
              (std::vector<eCall>{eCall::TestCooperativeLevel, eCall::EvictManagedResources, eCall::Reset}));
    EXPECT_EQ(gResets, 1);
    // The device is whole again, so another frame must not reset it a second time.
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::Reset), 0);
    mRender->UnregisterDeviceCallback(CountReset, nullptr);
}

// What a failed reset does: the four the game cannot go on from end the process, anything else is tried
// again the next frame; none of them runs the reset callbacks.
TEST_F(FrameCycleTest, AFailedResetIsFatalOrTriedAgain) {
    // Each row gives the result of the scripted reset and how many fatal exits it should cause.
    const struct {
        int32_t mResult;
        int32_t mFatal;
    } cases[] = {
        {graphics::D3DERR_DEVICELOST, 1},          {graphics::D3DERR_OUTOFVIDEOMEMORY, 1},
        {graphics::D3DERR_DRIVERINTERNALERROR, 1}, {graphics::D3DERR_DEVICEREMOVED, 1},
        {graphics::D3DERR_INVALIDCALL, 0},
    };
    InitialiseNullDevice(*mRender);
    // The hook takes the place of ending the process, so the test can go on through all the fatal
    // results in one run.
    SetDeviceExitHook(CountFatalExit);
    gResets = 0;
    gFatalExits = 0;
    mRender->RegisterDeviceCallback(CountReset, 1, nullptr);
    for (const auto& entry : cases) {
        const int32_t fatal = gFatalExits;
        // The device reports that it can be reset, which brings EndFrame to the reset, and the
        // reset then fails with the row's result.
        Device().ScriptCooperativeLevels({graphics::D3DERR_DEVICENOTRESET});
        Device().ScriptResetResults({entry.mResult});
        mRender->EndFrame();
        // Compared as a difference, because the counter runs on over the rows: a fatal row adds
        // one and the last row adds none.
        EXPECT_EQ(gFatalExits - fatal, entry.mFatal) << std::hex << entry.mResult;
    }
    EXPECT_EQ(gResets, 0);
    mRender->UnregisterDeviceCallback(CountReset, nullptr);
    // Takes the hook out, so that later tests do not count exits through it.
    SetDeviceExitHook(nullptr);
}

TEST_F(FrameCycleTest, TheTextureManagerOverridesAtMostEightAndPutsEveryOneBack) {
    cTextureManager& textures = *mRender->GetTextureManager();
    int32_t handles[10];
    uint32_t objects[10];
    for (int32_t i = 0; i < 10; ++i) {
        handles[i] = Texture(("t" + std::to_string(i)).c_str());
        objects[i] = textures.GetDeviceTexture(handles[i]);
        ASSERT_NE(objects[i], 0u);
    }
    // Overriding a texture with itself changes nothing and must not use up one of the eight
    // entries.
    textures.OverrideTexture(handles[0], handles[0]);
    EXPECT_EQ(textures.GetOverrideCount(), 0);
    textures.OverrideTexture(handles[0], handles[1]);
    textures.OverrideTexture(handles[0], handles[2]);  // twice: it still ends with its own object
    // The two overrides of the first texture take an entry each, and textures 3 to 8 take the
    // other six, which makes eight. Texture 9 is one too many and keeps its own object.
    for (int32_t i = 3; i < 10; ++i) textures.OverrideTexture(handles[i], handles[1]);
    EXPECT_EQ(textures.GetOverrideCount(), 8);
    EXPECT_EQ(textures.GetDeviceTexture(handles[0]), objects[2]);
    EXPECT_EQ(textures.GetDeviceTexture(handles[8]), objects[1]);
    EXPECT_EQ(textures.GetDeviceTexture(handles[9]), objects[9]);  // the ninth is ignored
    // The first texture was overridden by object 1 and then by object 2. Restoring must end with
    // object 0, its own, and not with object 1, which it showed when the second override was made.
    textures.RestoreOverrides();
    EXPECT_EQ(textures.GetOverrideCount(), 0);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(textures.GetDeviceTexture(handles[i]), objects[i]) << i;
}

TEST_F(FrameCycleTest, SubstitutionsHoldOnlyWhileTheirRenderTargetDraws) {
    const int32_t movie = Texture("movie");
    const int32_t frame = Texture("frame");
    cTextureManager& textures = *mRender->GetTextureManager();
    const uint32_t own = textures.GetDeviceTexture(movie);
    ShowTarget(9, true, 0);
    mRender->AddTextureSubstitution(movie, frame, 9);
    mRender->AddTextureSubstitution(movie, frame, 10);  // a target that does not draw
    // What is checked is the state after the frame: the substitute was for the drawing of target 9
    // only, so the texture must have its own object back, with no override left.
    mRender->EndFrame();
    EXPECT_EQ(textures.GetOverrideCount(), 0);
    EXPECT_EQ(textures.GetDeviceTexture(movie), own);
    ShowTarget(9, false, -1);
    mRender->RemoveTextureSubstitution(movie, frame, 9);
    mRender->RemoveTextureSubstitution(movie, frame, 10);
}

TEST_F(FrameCycleTest, WaitForAllDrawsFinishedUnbindsEveryDeviceResource) {
    InitThreads();
    UnderWatchdog([this] {
        ASSERT_TRUE(mRender->Init());
        mRender->EndFrame();
        // Drains the real frame first. The second wait below then has nothing to draw, and the log
        // shows just what the wait itself does.
        cDrawRender::WaitForAllDrawsFinished();
        Device().TakeCalls();
        cDrawRender::WaitForAllDrawsFinished();
        // The wait makes a query, issues it, polls it and releases it. One poll is enough here, as
        // no unfinished ones were scripted, and the unbinding comes only after the GPU is done.
        std::vector<eCall> expected = {eCall::CreateQuery, eCall::IssueQuery, eCall::GetQueryData, eCall::Release};
        const std::vector<eCall> unbind = UnbindCalls();
        expected.insert(expected.end(), unbind.begin(), unbind.end());
        const std::vector<graphics::tCall> calls = Device().TakeCalls();
        EXPECT_EQ(CallKinds(calls), expected);
        std::vector<uint32_t> depthBiasStates;
        for (const graphics::tCall& call : calls) {
            if (call.mCall == eCall::SetTexture || call.mCall == eCall::SetStreamSource ||
                call.mCall == eCall::SetVertexDeclaration) {
                // Object 0 means that nothing is bound, so no texture, stream or declaration keeps
                // a device resource in use when a caller goes on to free it.
                EXPECT_EQ(call.mObject, 0u);
            }
            if (call.mCall == eCall::SetRenderState) {
                depthBiasStates.push_back(call.mArguments[0]);
                EXPECT_EQ(call.mArguments[1], 0u);
            }
        }
        EXPECT_EQ(depthBiasStates,
                  (std::vector<uint32_t>{graphics::D3DRS_DEPTHBIAS, graphics::D3DRS_SLOPESCALEDEPTHBIAS}));
        mRender->Shutdown();
    });
}

// The draw thread copies the glyphs the main thread staged into the text vertex buffer of that staging
// buffer's ring, which moves on once its staging buffer has been drawn with glyphs.
TEST_F(FrameCycleTest, StagedTextReachesTheRingsVertexBuffer) {
    InitThreads();
    UnderWatchdog([this] {
        ASSERT_TRUE(mRender->Init());
        // A glyph is a quad of four vertices, so each buffer must have room for the full glyph
        // capacity times four times the stride.
        const uint32_t bytes = static_cast<uint32_t>(gRenderCapacities.mTextGlyphs) * 4u *
                               static_cast<uint32_t>(cSubmitRender::TEXT_VERTEX_STRIDE);
        std::vector<uint32_t> buffers;
        for (int32_t i = 0; i < cSubmitRender::NUM_TEXT_VERTEX_BUFFERS; ++i) {
            buffers.push_back(mRender->GetTextVertexBuffer(i));
            ASSERT_TRUE(Device().IsLive(buffers.back()));
            EXPECT_EQ(Device().GetBytes(buffers.back()).size(), bytes);
        }
        Device().TakeCalls();
        const uint32_t glyphBytes = 4u * cSubmitRender::TEXT_VERTEX_STRIDE;
        for (int32_t frame = 0; frame < 3; ++frame) {
            mRender->BeginFrame(0.016f);
            EXPECT_EQ(mRender->GetTextGlyphCount(), 0);
            uint8_t* vertices = mRender->AllocateTextGlyphs(2);
            ASSERT_NE(vertices, nullptr);
            // Each frame fills its glyphs with a byte of its own, 0x40, 0x41 and 0x42, so a
            // buffer's content tells which frame was copied last.
            std::memset(vertices, 0x40 + frame, 2 * glyphBytes);
            // Two glyphs are taken, so capacity - 1 more would be one over the limit. The request
            // is refused as a whole and must not change the count, as the lock size of two glyphs
            // shows below.
            EXPECT_EQ(mRender->AllocateTextGlyphs(gRenderCapacities.mTextGlyphs - 1), nullptr);
            mRender->EndFrame();
        }
        cDrawRender::WaitForAllDrawsFinished();
        std::vector<uint32_t> locked;
        for (const graphics::tCall& call : Device().TakeCalls()) {
            if (call.mCall != eCall::LockBuffer) continue;
            locked.push_back(call.mObject);
            EXPECT_EQ(call.mArguments[1], 2 * glyphBytes);
        }
        // There are two staging buffers, used in turn, and each moves through the ring on its own.
        // Frames 0 and 1 are the first use of each and both go to buffer 0; frame 2 uses the first
        // staging buffer again, which has moved on to buffer 1.
        EXPECT_EQ(locked, (std::vector<uint32_t>{buffers[0], buffers[0], buffers[1]}));
        // Buffer 0 was written by frames 0 and 1, so it ends with the byte of frame 1.
        EXPECT_EQ(Device().GetBytes(buffers[0])[0], 0x41);
        // Looks at the last byte of the second glyph, to show that the copy covers the full length
        // and not only its start.
        EXPECT_EQ(Device().GetBytes(buffers[1])[2 * glyphBytes - 1], 0x42);
        mRender->Shutdown();
    });
}

}  // namespace
