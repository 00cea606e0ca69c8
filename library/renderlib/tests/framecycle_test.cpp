#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

using graphics::eCall;
using testsupport::cAssertRecorder;

// Each test gets a fresh render object with the null device, and ends with none.
class FrameCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        ASSERT_NE(mRender, nullptr);
        Device().TakeCalls();
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        gDisableEndFrameFence = true;
        cAssertRecorder::Clear();
    }
    graphics::cNullDevice& Device() { return *static_cast<graphics::cNullDevice*>(mRender->GetDevice()); }
    int32_t Texture(const char* name) { return mRender->CreateTexture(nullptr, 0, name, 0, 0); }
    bool Live(int32_t handle) { return mRender->GetResource(handle) != nullptr; }

    // Runs the body on another thread and fails, rather than hangs, when it does not end.
    template <typename tBody>
    void UnderWatchdog(tBody body) {
        std::future<void> done = std::async(std::launch::async, body);
        ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        done.get();
    }

    cDrawRender* mRender = nullptr;
};

TEST_F(FrameCycleTest, CreationGivesBothInstancesAndDestructionClearsThem) {
    EXPECT_TRUE(RenderObjectExists());
    EXPECT_EQ(static_cast<cSubmitRender*>(mRender), &cSubmitRender::Instance());
    EXPECT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
    EXPECT_TRUE(mRender->IsReadyToRender(0.016f));
    DestroyRenderObject();
    EXPECT_FALSE(RenderObjectExists());
    EXPECT_EQ(cDrawRender::DrawInstance(), nullptr);
    ASSERT_TRUE(CreateRenderObject());
    mRender = cDrawRender::DrawInstance();
}

TEST_F(FrameCycleTest, EveryEndFrameDrawsOneSceneAndCountsTheFrameEmptyOrNot) {
    const uint32_t frame = mRender->GetFrameNumber();
    const int32_t parity = mRender->GetFrameParity();
    for (int32_t i = 0; i < 2; ++i) {
        mRender->BeginFrame(0.016f);
        mRender->EndFrame();
    }
    EXPECT_EQ(mRender->GetFrameNumber(), frame + 2);
    EXPECT_EQ(mRender->GetFrameParity(), parity);
    std::vector<eCall> calls;
    for (const graphics::tCall& call : Device().TakeCalls()) calls.push_back(call.mCall);
    const std::vector<eCall> frameCalls = {eCall::BeginScene, eCall::GetRenderTarget, eCall::GetDepthStencilSurface,
                                           eCall::Release,    eCall::Release,         eCall::EndScene,
                                           eCall::Present};
    std::vector<eCall> expected = frameCalls;
    expected.insert(expected.end(), frameCalls.begin(), frameCalls.end());
    EXPECT_EQ(calls, expected);
}

TEST_F(FrameCycleTest, TheFenceRunsOnlyWhileNotSwitchedOff) {
    gDisableEndFrameFence = false;
    Device().ScriptQueryPolls(3);
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::CreateQuery), 1);
    EXPECT_EQ(Device().CountCalls(eCall::GetQueryData), 4);
    gDisableEndFrameFence = true;
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::CreateQuery), 1);
}

TEST_F(FrameCycleTest, COORD4sStopShortOfTheCapacityAndComeBackEachFrame) {
    const int32_t capacity = mRender->GetMaxCOORD4s();
    EXPECT_EQ(capacity, 65536);
    ASSERT_NE(mRender->AllocateCOORD4s(capacity - 2), nullptr);
    EXPECT_NE(mRender->AllocateCOORD4s(1), nullptr);  // 65534 used
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mRender->AllocateCOORD4s(1), nullptr);  // 65535 used
    EXPECT_TRUE(cAssertRecorder::Saw("mUsedCOORD4s + count < mMaxCOORD4s"));
    const COORD4* first = mRender->AllocateCOORD4s(0);
    EXPECT_EQ(first, nullptr);
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetUsedCOORD4s(), 0);
    COORD4* block = mRender->AllocateCOORD4s(4);
    EXPECT_EQ(block, mRender->GetCOORD4Buffer(1));  // the other buffer
}

TEST_F(FrameCycleTest, HandleReleasesWaitTheirFramesInOrder) {
    const int32_t one = Texture("one");
    const int32_t set = mRender->CreateTextureSet(nullptr, 0, "set", 0, 0, 0);
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 2);
    EXPECT_EQ(handle, -1);
    handle = set;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_TEXTURE_SET, &handle, 1);
    mRender->QueueMemoryRelease(new uint8_t[16]);
    mRender->EndFrame();
    EXPECT_FALSE(Live(set));
    EXPECT_TRUE(Live(model));
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 1);
    mRender->EndFrame();
    EXPECT_FALSE(Live(model));
    EXPECT_TRUE(Live(one));
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 0);
}

TEST_F(FrameCycleTest, AFrameCountOfZeroAssertsAndCountsAsOne) {
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 0);
    EXPECT_TRUE(cAssertRecorder::Saw("0 < frameToDefer"));
    mRender->EndFrame();
    EXPECT_FALSE(Live(model));
}

TEST_F(FrameCycleTest, AFullHandleListLosesNoRelease) {
    const int32_t count = cSubmitRender::HANDLE_RELEASE_LIST_SIZE + 3;
    for (int32_t i = 0; i < count; ++i) mRender->QueueMemoryRelease(new uint8_t[1]);
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 2);
    EXPECT_EQ(mRender->GetHandleReleaseCount(), count + 1);
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 1);  // the model, kept in order behind nothing
    mRender->EndFrame();
    EXPECT_FALSE(Live(model));
    EXPECT_EQ(mRender->GetHandleReleaseCount(), 0);
}

TEST_F(FrameCycleTest, TexturesWaitForTheirPresentsAndWaitForAllDrawsReleasesEverything) {
    const int32_t soon = Texture("soon");
    const int32_t later = Texture("later");
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    mRender->QueueTextureRelease(soon, 1);
    mRender->QueueTextureRelease(later, 3);
    int32_t handle = model;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_MODEL, &handle, 5);
    mRender->EndFrame();
    EXPECT_FALSE(Live(soon));
    EXPECT_TRUE(Live(later));
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_FALSE(Live(later));
    EXPECT_FALSE(Live(model));
    EXPECT_EQ(mRender->GetPendingReleaseCount(), 0);
    EXPECT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
}

TEST_F(FrameCycleTest, OtherListsRunAtEndFrame) {
    struct cCounted : cSubmitRender::cDeferredDelete {
        explicit cCounted(int32_t* deleted) : mDeleted(deleted) {}
        ~cCounted() override { ++*mDeleted; }
        int32_t* mDeleted;
    };
    static int32_t built = 0;
    static int32_t dynamicReleased = 0;
    built = dynamicReleased = 0;
    int32_t deleted = 0;
    mRender->SetMaterialBuild([](void*) { ++built; });
    mRender->SetDynamicModelRelease([](int32_t) { ++dynamicReleased; });
    mRender->QueueModelDelete(new cCounted(&deleted));
    int32_t material = 0;
    mRender->QueueMaterialConstantBuild(&material);
    mRender->QueueDynamicModelRelease(7);
    const int32_t model = mRender->CreateModel(nullptr, 0, "model", 0, 0);
    mRender->QueueModelRelease(model);
    mRender->EndFrame();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(dynamicReleased, 1);
    EXPECT_FALSE(Live(model));
    mRender->SetMaterialBuild(nullptr);
    mRender->SetDynamicModelRelease(nullptr);
}

TEST_F(FrameCycleTest, TextureLocksHoldEightAndAreTakenDuringTheFrame) {
    const int32_t texture = Texture("movie");
    for (int32_t i = 0; i < cDrawRender::MAX_TEXTURE_LOCKS; ++i) EXPECT_TRUE(mRender->AddTextureLock(texture, 0));
    EXPECT_FALSE(mRender->AddTextureLock(texture, 0));
    EXPECT_EQ(mRender->GetTextureLockCount(0), 8);
    EXPECT_EQ(mRender->RemoveTextureLock(texture, 0), 0);
    EXPECT_EQ(mRender->RemoveTextureLock(texture + 100, 0), 7);
    while (mRender->GetTextureLockCount(0) > 1) mRender->RemoveTextureLock(texture, 0);
    Device().TakeCalls();
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::LockTexture), 1);
    EXPECT_EQ(Device().CountCalls(eCall::UnlockTexture), 1);
    EXPECT_EQ(mRender->GetLockedTexturePointer(texture, 0), nullptr);  // unlocked again after the take-over
}

TEST_F(FrameCycleTest, SubstitutionsHoldSixteen) {
    for (int32_t i = 0; i < 17; ++i) mRender->AddTextureSubstitution(i, 100 + i, 3);
    EXPECT_EQ(mRender->GetTextureSubstitutionCount(), 16);
    mRender->RemoveTextureSubstitution(1, 999, 3);
    EXPECT_EQ(mRender->GetTextureSubstitutionCount(), 16);
    mRender->RemoveTextureSubstitution(1, 101, 3);
    EXPECT_EQ(mRender->GetTextureSubstitutionCount(), 15);
}

std::vector<int32_t> gCallbacks;
void Before(int32_t target) { gCallbacks.push_back(target); }
void After(int32_t target) { gCallbacks.push_back(1000 + target); }

TEST_F(FrameCycleTest, ATargetWithTextureMinusTwoGetsOnlyItsBeforeCallback) {
    gCallbacks.clear();
    mRender->SetRenderTargetCallbacks(5, Before, After);
    mRender->SetRenderTargetCallbacks(6, Before, After);
    mRender->SetRenderTargetDrawState(5, true, cDrawRender::NO_DRAW_TEXTURE);
    mRender->SetRenderTargetDrawState(6, true, 0);
    mRender->EndFrame();
    mRender->EndFrame();
    EXPECT_EQ(gCallbacks, (std::vector<int32_t>{5, 6, 1006, 5, 6, 1006}));
    mRender->SetRenderTargetCallbacks(5, nullptr, nullptr);
    mRender->SetRenderTargetCallbacks(6, nullptr, nullptr);
    mRender->SetRenderTargetDrawState(5, false, -1);
    mRender->SetRenderTargetDrawState(6, false, -1);
}

TEST_F(FrameCycleTest, TheDrawThreadHandsOverFramesAndEndsAtShutdown) {
    InitThreads();
    UnderWatchdog([this] {
        const int32_t drawn = mRender->GetDrawnFrames();
        ASSERT_TRUE(mRender->Init());
        EXPECT_TRUE(mRender->HasDrawThread());
        const int32_t texture = Texture("drawn");
        const int32_t frames = 20;
        for (int32_t i = 0; i < frames; ++i) {
            mRender->BeginFrame(0.016f);
            if (i == 0) mRender->QueueTextureRelease(texture, 1);
            mRender->EndFrame();
        }
        cDrawRender::WaitForAllDrawsFinished();
        cDrawRender::WaitForAllDrawsFinished();
        EXPECT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
        EXPECT_FALSE(Live(texture));
        mRender->Shutdown();
        EXPECT_FALSE(mRender->HasDrawThread());
        // Every frame handed over was drawn before the thread ended.
        EXPECT_EQ(Device().CountCalls(eCall::Present), frames);
        EXPECT_EQ(Device().CountCalls(eCall::BeginScene), frames);
        EXPECT_EQ(mRender->GetDrawnFrames(), drawn + frames);
    });
}

TEST_F(FrameCycleTest, WaitForAllDrawsWithoutADrawThreadStillReleases) {
    const int32_t texture = Texture("t");
    mRender->QueueTextureRelease(texture, 9);
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_FALSE(Live(texture));
    DestroyRenderObject();
    const int32_t other = Texture("u");
    mRender->QueueTextureRelease(other, 9);
    cDrawRender::WaitForAllDrawsFinished();  // no render object at all
    EXPECT_FALSE(Live(other));
    ASSERT_TRUE(CreateRenderObject());
}

}  // namespace
