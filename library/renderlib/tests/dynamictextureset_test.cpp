#include "library/renderlib/common/dynamictextureset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

const uint32_t DIFFUSE = HashDataCrc("gDiffuseTexture", 15);
const uint32_t SELF_ILLUM = HashDataCrc("gSelfIllumTexture", 17);

// The render object's builders over a fresh table, with the missing texture loaded.
class DynamicTextureSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = &cSubmitRender::Instance();
        mRender->LoadSystemTextures();
        mBuilder = mRender->GetDynamicTextureSetBuilder();
        ASSERT_NE(mBuilder, nullptr);
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        EXPECT_TRUE(cAssertRecorder::Take().empty());
    }
    // Begin, the pairs, Build and push, as a prop does around its draws; the new top node.
    int32_t PushSet(std::initializer_list<std::pair<uint32_t, int32_t>> pairs) {
        mBuilder->Begin();
        for (const auto& [name, texture] : pairs) mBuilder->Add(name, texture);
        mBuilder->PushHandle(mBuilder->Build());
        return mBuilder->GetTopNode();
    }
    void PopAndRelease() { mBuilder->AddRelease(mBuilder->PopHandle()); }
    cDynamicTextureSetManager& Sets() { return *mRender->GetDynamicTextureSetManager(); }

    cSubmitRender* mRender = nullptr;
    cDynamicTextureSetBuilder* mBuilder = nullptr;
};

TEST_F(DynamicTextureSetTest, TheInnermostSetNamingASamplerWinsUntilItIsPopped) {
    EXPECT_EQ(mBuilder->GetTopNode(), -1);  // what a draw with nothing pushed records
    EXPECT_EQ(mBuilder->FindTexture(-1, DIFFUSE), -1);

    const int32_t outer = PushSet({{DIFFUSE, 11}, {SELF_ILLUM, 12}});
    const int32_t inner = PushSet({{DIFFUSE, 21}, {DIFFUSE, 22}});
    EXPECT_EQ(mBuilder->GetDepth(), 2);
    EXPECT_EQ(mBuilder->FindTexture(inner, DIFFUSE), 21);  // first pair of the name
    EXPECT_EQ(mBuilder->FindTexture(inner, SELF_ILLUM), 12);
    EXPECT_EQ(mBuilder->FindTexture(inner, 0x1234u), -1);
    PopAndRelease();
    EXPECT_EQ(mBuilder->GetTopNode(), outer);
    EXPECT_EQ(mBuilder->FindTexture(mBuilder->GetTopNode(), DIFFUSE), 11);
    PopAndRelease();
    EXPECT_EQ(mBuilder->GetTopNode(), -1);
    EXPECT_EQ(Sets().GetCount(), 2);

    // The draw side reads the frame's nodes after the swap; the sets go at the next reset of this builder.
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetDrawDynamicTextureSetBuilder(), mBuilder);
    EXPECT_EQ(mRender->FindDynamicTexture(inner, DIFFUSE), 21);
    EXPECT_EQ(mRender->FindDynamicTexture(outer, DIFFUSE), 11);
    EXPECT_EQ(mRender->FindDynamicTexture(-1, DIFFUSE), -1);
    EXPECT_EQ(Sets().GetCount(), 2);
    mRender->EndFrame();
    EXPECT_EQ(Sets().GetCount(), 0);
    // A node id of an earlier frame, or any other outside this frame's nodes, names no set.
    EXPECT_EQ(mBuilder->FindTexture(inner, DIFFUSE), -1);
    EXPECT_EQ(mBuilder->FindTexture(0xFFFFFE, DIFFUSE), -1);
}

TEST_F(DynamicTextureSetTest, AFifthPairIsIgnoredAndANegativeTextureIsTheMissingOne) {
    ASSERT_NE(mRender->GetMissingTexture(), -1);
    mBuilder->Begin();
    EXPECT_TRUE(mBuilder->IsBuilding());
    mBuilder->Add(1, -1);
    for (uint32_t name = 2; name <= 5; ++name) mBuilder->Add(name, static_cast<int32_t>(name) + 40);
    const int32_t handle = mBuilder->Build();
    EXPECT_FALSE(mBuilder->IsBuilding());
    const tDynamicTextureSet& set = Sets().GetObject(handle);
    EXPECT_EQ(set.GetRefCount(), 1);
    ASSERT_EQ(set.mCount, 4);
    EXPECT_EQ(set.mTextures[0], mRender->GetMissingTexture());
    EXPECT_EQ(set.mNames[3], 4);
    EXPECT_EQ(set.mTextures[3], 44);

    // Begin starts an empty list again.
    mBuilder->Begin();
    EXPECT_EQ(mBuilder->GetSetUnderConstruction().mCount, 0);
    EXPECT_EQ(mBuilder->GetSetUnderConstruction().mNames[0], -1);
    Sets().Release(handle);
}

TEST_F(DynamicTextureSetTest, ABuildWithEveryTableSetLiveIsNoSetAndPushesANodeWithoutOne) {
    const int32_t outer = PushSet({{DIFFUSE, 5}});
    while (Sets().AllocateHandle() != -1) {
    }
    mBuilder->Begin();
    mBuilder->Add(DIFFUSE, 6);
    EXPECT_EQ(mBuilder->Build(), -1);
    EXPECT_EQ(mBuilder->PushHandle(-1), 2);
    EXPECT_NE(mBuilder->GetTopNode(), outer);
    EXPECT_EQ(mBuilder->FindTexture(mBuilder->GetTopNode(), DIFFUSE), 5);  // the chain goes on past it
    EXPECT_EQ(mBuilder->PopHandle(), -1);
    EXPECT_EQ(mBuilder->GetTopNode(), outer);
    mBuilder->PopHandle();
    Sets().ReleaseAll();
}

TEST_F(DynamicTextureSetTest, PushesPastTheLimitsAreRefusedAndStillMatchTheirPops) {
    // Seven sets fill the eight slots (depth 0 holds none); the eighth push is refused.
    int32_t handles[8] = {};
    for (int32_t i = 0; i < 8; ++i) {
        mBuilder->Begin();
        mBuilder->Add(DIFFUSE, 100 + i);
        handles[i] = mBuilder->Build();
        EXPECT_EQ(mBuilder->PushHandle(handles[i]), i < 7 ? i + 1 : 7) << i;
    }
    EXPECT_EQ(mBuilder->GetRefusedPushCount(), 1);
    EXPECT_EQ(mBuilder->FindTexture(mBuilder->GetTopNode(), DIFFUSE), 106);
    EXPECT_EQ(mBuilder->PopHandle(), handles[7]);  // the refused one, not the seventh set
    EXPECT_EQ(mBuilder->GetDepth(), 7);
    for (int32_t i = 6; i >= 0; --i) EXPECT_EQ(mBuilder->PopHandle(), handles[i]) << i;
    EXPECT_EQ(mBuilder->PopHandle(), -1);
    for (int32_t handle : handles) mBuilder->AddRelease(handle);

    // 128 nodes a frame: the 129th push is refused at depth 0 and its pop takes nothing from the stack.
    while (mBuilder->GetNodeCount() < cDynamicTextureSetBuilder::MAX_NODES) {
        mBuilder->PushHandle(handles[0]);
        mBuilder->PopHandle();
    }
    EXPECT_EQ(mBuilder->PushHandle(handles[1]), 0);
    EXPECT_EQ(mBuilder->GetTopNode(), -1);
    EXPECT_EQ(mBuilder->PopHandle(), handles[1]);
    EXPECT_EQ(mBuilder->GetRefusedPushCount(), 0);

    // 128 releases a frame: the 129th is refused and keeps its reference.
    const int32_t kept = Sets().AllocateHandle();
    while (mBuilder->GetReleaseCount() < cDynamicTextureSetBuilder::MAX_NODES) mBuilder->AddRelease(-1);
    EXPECT_EQ(mBuilder->AddRelease(kept), -1);
    mBuilder->ResetFrame();
    EXPECT_EQ(Sets().GetCount(), 1);
    EXPECT_EQ(Sets().GetObject(kept).GetRefCount(), 1);
    EXPECT_EQ(mBuilder->GetDepth(), 0);
    EXPECT_EQ(mBuilder->GetNodeCount(), 0);
    Sets().Release(kept);
}

}  // namespace
