/*
 * Runs a render object on a device that records its calls, and checks both the records it keeps
 * and the calls it makes. Target records exist twice: mRender reads the submit side,
 * GetDrawRenderTargetInfo the draw side, and the setters write both unless told otherwise.
 * InitRenderTarget comes first, SetViewportInfo then takes layers and sort nodes from fixed pools,
 * and SetRenderPass selects the target, viewport and layer that the matrix, frustum and mirror
 * calls work on. EndFrame lets the draw side process the frame, after which the call log shows
 * what was bound, cleared and copied. Tests empty that log just before the step they judge.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/viewmath.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"

namespace {

using graphics::eCall;
using testsupport::cAssertRecorder;

// A fresh render object whose device is made at 1280 x 720 on the null interface, with small viewport
// pools.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure in here ends SetUp at once, before mRender is used to reach the device.
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &mRender));
        // Drops the calls made while the device was created, so a test's log starts empty.
        Device().TakeCalls();
    }
    // The render object, the submit instance, the window driver choice and the recorded asserts
    // all outlive the fixture, so each is put back for the next test.
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        cAssertRecorder::Clear();
    }
    // The cast is unchecked and holds because SetUp makes the render object on the null interface.
    graphics::cNullDevice& Device() { return *static_cast<graphics::cNullDevice*>(mRender->GetDevice()); }
    // Calls of these kinds from the log, in order.
    std::vector<graphics::tCall> Calls(std::initializer_list<eCall> kinds) {
        // Taking the log empties it, so calls of kinds that were not asked for are lost as well. A
        // test that needs several kinds, or their order among each other, must ask for them in a
        // single call.
        std::vector<graphics::tCall> kept;
        for (const graphics::tCall& call : Device().TakeCalls())
            for (eCall kind : kinds)
                if (call.mCall == kind) kept.push_back(call);
        return kept;
    }
    // Sets up a target whose viewports all have the same number of layers. The target must be
    // initialised first, since that fixes how many viewports can be filled in. The one name serves
    // the target and its viewports, and null is allowed.
    void Target(int32_t target, int32_t viewports, int32_t layers, const char* name = nullptr) {
        mRender->InitRenderTarget(target, viewports, name);
        for (int32_t v = 0; v < viewports; ++v) mRender->SetViewportInfo(target, v, layers, name);
    }

    // Not owned by the fixture: DestroyRenderObject frees it in TearDown.
    cDrawRender* mRender = nullptr;
};

// A name of 31 characters is kept whole, while one of 32 is not cut short but replaced by
// "unknown", as a null name is.
TEST_F(RenderTargetTest, NamesViewportsAndFreshLayersInBothTables) {
    const std::string name31(31, 'a');
    const std::string name32(32, 'b');
    mRender->InitRenderTarget(3, 2, name31.c_str());
    mRender->SetViewportInfo(3, 0, 2, name32.c_str());
    mRender->SetViewportInfo(3, 1, 1, name31.c_str());
    mRender->InitRenderTarget(4, 1, name32.c_str());
    mRender->InitRenderTarget(5, 1, nullptr);
    // The same checks run on the submit record and the draw record, since a single setter call has
    // to fill both.
    for (const tRenderTargetInfo* info : {mRender->GetRenderTargetInfo(3), &GetDrawRenderTargetInfo(3)}) {
        EXPECT_EQ(info->Name(), name31);
        EXPECT_EQ(info->Number(), 3);
        EXPECT_EQ(info->ViewportCount(), 2);
        EXPECT_TRUE(info->Active());
        const cViewportInfo& viewport = info->mViewports[0];
        EXPECT_STREQ(viewport.mName, "unknown");
        EXPECT_EQ(info->mViewports[1].mName, name31);
        EXPECT_EQ(viewport.mWords[0], 32);
        EXPECT_EQ(viewport.mWords[1], 96);
        EXPECT_EQ(viewport.mRect[2], 1.0f);
        ASSERT_EQ(viewport.mLayerCount, 2);
        const tLayerInfo& layer = viewport.mLayers[1];
        MATRIX44 ortho;
        MakeOrthoOffCenter(ortho, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
        // A byte compare leaves no room for rounding: a fresh layer's projection must match this
        // matrix exactly.
        EXPECT_EQ(std::memcmp(layer.mProjection->m, ortho.m, sizeof(ortho.m)), 0);
        EXPECT_EQ(std::memcmp(layer.mView->m, MATRIX44{}.m, sizeof(ortho.m)), 0);
        // The layer holds the same two numbers as its viewport's words, but in the opposite order.
        EXPECT_EQ(layer.mSettings[0], 96);
        EXPECT_EQ(layer.mSettings[1], 32);
        ASSERT_NE(viewport.mSortNode, nullptr);
        EXPECT_EQ(viewport.mSortNode->mCapacity, 4);
    }
    EXPECT_STREQ(mRender->GetRenderTargetInfo(4)->Name(), "unknown");
    EXPECT_STREQ(mRender->GetRenderTargetInfo(5)->Name(), "unknown");
    char label[64];
    cSubmitRender::GetRenderTargetLabel(*mRender->GetRenderTargetInfo(5), label, sizeof(label));
    // The label is the target's number, a full stop, a blank and the name.
    EXPECT_STREQ(label, "5. unknown");
    // An index past the last target gives null, so callers have to check the result.
    EXPECT_EQ(mRender->GetRenderTargetInfo(85), nullptr);
}

TEST_F(RenderTargetTest, SettersRefuseIndicesOutsideTheRecord) {
    mRender->InitRenderTarget(2, 1, "two");
    // A copy by value, so the writes below cannot change what they are compared with.
    const tRenderTargetInfo before = *mRender->GetRenderTargetInfo(2);
    mRender->SetRenderTargetInfo(2, 29, 7);
    mRender->SetRenderTargetInfo(2, -1, 7);
    mRender->SetRenderTargetInfo(2, tRenderTargetInfo::VIEWPORT_ARRAY_WORD, 7);
    mRender->SetRenderTargetByte(2, 16, 7);
    mRender->SetRenderTargetOption(2, 16, 7);
    mRender->SetRenderTargetOption(2, -1, 7);
    mRender->SetRenderTargetCubeFace(2, 6);
    mRender->SetRenderTargetCubeFace(2, -1);
    mRender->SetRenderTargetInfo(85, 0, 7);
    // Comparing the whole word array also catches a refused write that landed on a neighbouring
    // word.
    EXPECT_EQ(std::memcmp(before.mWords, mRender->GetRenderTargetInfo(2)->mWords, sizeof(before.mWords)), 0);
    // The last index of each is taken.
    mRender->SetRenderTargetInfo(2, 28, 0x01020304);
    mRender->SetRenderTargetByte(2, 15, 9);
    mRender->SetRenderTargetOption(2, 15, 8);
    mRender->SetRenderTargetCubeFace(2, 5);
    const tRenderTargetInfo& info = GetDrawRenderTargetInfo(2);
    // These are read after all four writes, so the last word, byte, option and cube face are shown
    // not to overwrite one another.
    EXPECT_EQ(info.mWords[28], 0x01020304);
    EXPECT_EQ(info.Byte(15), 9);
    EXPECT_EQ(info.Option(15), 8);
    EXPECT_EQ(info.CubeFace(), 5);
    EXPECT_EQ(mRender->GetRenderTargetByte(2, 15), 9);
    // Reading a byte outside the range gives 0.
    EXPECT_EQ(mRender->GetRenderTargetByte(2, 16), 0);
    // Submit-only writes leave the draw table.
    mRender->SetRenderTargetInfo(2, 0, 11, true);
    // The trailing true limits the write to the submit side, as in the call above.
    mRender->SetRenderTargetFlag(2, false, true);
    EXPECT_EQ(mRender->GetRenderTargetValue(2, 0), 11);
    // Word 0 is the colour target: the submit side now has 11, while the draw side still has none.
    EXPECT_EQ(GetDrawRenderTargetInfo(2).Colour(), NO_RENDER_TARGET);
    EXPECT_TRUE(GetDrawRenderTargetInfo(2).Active());
    // Bad indices are dropped silently; no assert is raised for them.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Past a pool's end the viewport is asserted, logged and left without layers or sort-node record; passes
// on it are refused and the matrix accessors hand out a fresh layer of their own.
TEST_F(RenderTargetTest, FullPoolsAndPassesOutsideTheCountsAreRefused) {
    // Room for 4 layers, 3 sort nodes and 12 pairs, which the two tables share.
    ASSERT_TRUE(mRender->InitViewportPools(4, cSubmitRender::MAX_DRAW_NODES, 3, 12));
    mRender->InitRenderTarget(1, 2, "pool");
    mRender->SetViewportInfo(1, 0, 2, nullptr);  // 4 layers, 2 sort nodes and 8 pairs for the two tables
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // The first viewport used all 4 layers, 2 for each table, so none is left here. One sort node
    // remains, but two tables ask for one.
    mRender->SetViewportInfo(1, 1, 1, nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Overflowed layer data pool."));
    EXPECT_TRUE(cAssertRecorder::Saw("Overflowed sort node pool."));
    // Cleared so that the count at the end of the loop covers the refused passes alone.
    cAssertRecorder::Clear();
    EXPECT_EQ(mRender->GetViewportInfo(1, 1)->mLayerCount, 0);
    EXPECT_EQ(GetDrawRenderTargetInfo(1).mViewports[1].mSortNode, nullptr);

    struct tCase {
        int32_t mTarget, mViewport, mLayer;
        bool mTaken;
    } cases[] = {{1, 0, 1, true},   {1, 0, 2, false},  {1, 1, 0, false},  {1, 2, 0, false},
                 {85, 0, 0, false}, {-1, 0, 0, false}, {1, 0, -1, false}, {7, 0, 0, false}};
    // The 5 in the first element marks where the setter writes.
    MATRIX44 camera;
    camera.m[0] = 5.0f;
    for (const tCase& c : cases) {
        // The three indices are folded into one number for the failure message: target 1, viewport
        // 0, layer 1 shows as 101.
        SCOPED_TRACE(c.mTarget * 100 + c.mViewport * 10 + c.mLayer);
        EXPECT_EQ(mRender->SetRenderPass(c.mTarget, c.mViewport, c.mLayer, 0, 0, 0, nullptr, nullptr), c.mTaken);
        // A refused pass does not leave the previous target current; the number drops to -1.
        EXPECT_EQ(mRender->GetCurrentRenderTargetNumber(), c.mTaken ? c.mTarget : -1);
        // Called after refused passes too: the write must then go to a spare layer and leave the
        // real one alone.
        mRender->SetCameraProjectionMatrix(camera);
        const bool intoTheLayer =
            mRender->GetProjectionMatrix() == mRender->GetViewportInfo(1, 0)->mLayers[1].mProjection;
        // This compares addresses, so it tells whether the current matrix is the layer's own
        // storage and not merely an equal matrix.
        EXPECT_EQ(intoTheLayer, c.mTaken);
        if (!c.mTaken) {
            EXPECT_NE(mRender->GetProjectionMatrix()->m[0], 5.0f);  // fresh every time
        }
    }
    // Still the 5 written by the first case, as the refused cases never reached this layer.
    EXPECT_EQ(mRender->GetViewportInfo(1, 0)->mLayers[1].mProjectionMatrix.m[0], 5.0f);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // New pools drop the viewports that took from the old ones.
    ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 4));
    EXPECT_EQ(mRender->GetRenderTargetInfo(1)->ViewportCount(), 0);
    // The new pool has 4 pairs. The submit side's sort node uses them up, so the draw side is left
    // without a node, though there are nodes and layers to spare.
    Target(2, 1, 1);
    EXPECT_TRUE(cAssertRecorder::Saw("Overflowed shader constant key value pair pool."));
    EXPECT_NE(mRender->GetViewportInfo(2, 0)->mSortNode, nullptr);
    EXPECT_EQ(GetDrawRenderTargetInfo(2).mViewports[0].mSortNode, nullptr);
    // Target 1 lost its viewports with the old pools, so it must be set up again before a pass on
    // it is taken.
    EXPECT_FALSE(mRender->SetRenderPass(1, 0, 0, 0, 0, 0, nullptr, nullptr));
}

// Pushing the render state saves the whole pass, so a nested pass on another target can be made
// and then undone by the pop.
TEST_F(RenderTargetTest, PassesStacksAndParameters) {
    Target(8, 1, 10);
    Target(9, 1, 10);
    const int32_t parameters[6] = {1, 2, 3, 4, 5, 6};
    cFrustum frustum;
    frustum.mNear = 0.5f;
    frustum.mFar = 20.0f;
    ASSERT_TRUE(mRender->SetRenderPass(8, 0, 9, 1, 0, 1, parameters, &frustum));
    EXPECT_EQ(mRender->GetFrustum()->mFar, 20.0f);
    // Index 2 reads the third pair of the six parameters: entry 4 for A and entry 5 for B.
    EXPECT_EQ(mRender->GetModelDrawStateA(2), 5u);
    EXPECT_EQ(mRender->GetModelDrawStateB(2), 6u);
    ASSERT_TRUE(mRender->PushRenderState());
    // Differs from the first pass in target, layer and both state bytes, so the checks after the
    // pop can tell the two passes apart.
    ASSERT_TRUE(mRender->SetRenderPass(9, 0, 3, 0, 1, 0, nullptr, nullptr));
    EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 3);
    mRender->PopRenderState();
    EXPECT_EQ(mRender->GetCurrentRenderTargetNumber(), 8);
    EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 9);
    EXPECT_EQ(mRender->GetPassStateByte(0), 1);
    EXPECT_EQ(mRender->GetPassStateByte(1), 0);
    // The depth is back at 0: it counts the pushed states and not the one in use.
    EXPECT_EQ(mRender->GetLayerStackDepth(), 0);
    EXPECT_EQ(mRender->GetPassParameters()[5], 6);
    // The defaults of a fresh object.
    ResetRenderTargetState();
    const int32_t fresh[6] = {-1, -1, 0, -1, 0, 0};
    // The parameters do not all reset to the same value, so all six are compared.
    EXPECT_EQ(std::memcmp(mRender->GetPassParameters(), fresh, sizeof(fresh)), 0);
    for (int32_t i = 0; i < NUM_CONFIGURED_NUMBERS; ++i) EXPECT_EQ(mRender->GetConfiguredNumber(i), -1);
}

// These four exist as soon as the render object does, so a state added later cannot have a handle
// below 4.
TEST_F(RenderTargetTest, TheFourDefaultTextureStatesAreHandlesZeroToThree) {
    const int32_t codes[4][5] = {{1, 1, 2, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 2, 1, 1}, {0, 0, 1, 1, 1}};
    for (int32_t handle = 0; handle < 4; ++handle) {
        const tTextureState* state = mRender->GetTextureState(handle);
        ASSERT_NE(state, nullptr);
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(state->mCodes[i], codes[handle][i]) << handle;
        EXPECT_EQ(state->mCodes[5], 0);
        EXPECT_EQ(state->mFloats[3], 1.0f);
    }
    EXPECT_EQ(mRender->GetTextureState(4), nullptr);
    tTextureState& top = mRender->PushTextureState();
    // Row 2 overwrites the first five codes of the pushed state. The acquire then finds an equal
    // state already stored and returns its handle instead of adding a new one.
    std::memcpy(top.mCodes, codes[2], sizeof(codes[2]));
    EXPECT_EQ(mRender->AcquireTextureStateAndPop(), 2);  // shared by value
}

// A size comes from the colour target: -1 stands for the back buffer, a texture handle for that
// texture, and -2 for nothing, which has size 0.
TEST_F(RenderTargetTest, SizesAspectsAndDepthSortKeys) {
    Target(1, 1, 1);
    Target(2, 1, 1);
    EXPECT_EQ(mRender->GetRenderTargetSize(1).mWidth, 0.0f);  // colour -2, depth -2
    mRender->SetRenderTargetTexture(1, -1);
    // The back buffer as depth alone does not give the target a size.
    EXPECT_EQ(mRender->GetRenderTargetSize(1).mHeight, 0.0f);  // colour -2, depth -1
    EXPECT_EQ(mRender->GetViewportAspect(1, 0), 1.0f);         // no height: 1
    mRender->SetRenderTargetInfo(2, 0, -1);
    // Colour -1 takes the display's 1280 x 720.
    EXPECT_EQ(mRender->GetRenderTargetSize(2).mWidth, 1280.0f);
    EXPECT_NEAR(mRender->GetViewportAspect(2, 0), 16.0f / 9.0f, 1e-5f);
    mRender->GetViewportInfo(2, 0)->mRect[3] = 0.0f;
    // A viewport without height also falls back to an aspect of 1, so there is no division by
    // zero.
    EXPECT_EQ(mRender->GetViewportAspect(2, 0), 1.0f);
    const int32_t texture = mRender->CreateRenderTarget(256, 128, 20, 0, 0, 0);
    mRender->SetRenderTargetInfo(1, 0, texture);
    EXPECT_EQ(mRender->GetRenderTargetSize(1).mWidth, 256.0f);
    EXPECT_EQ(mRender->GetInverseRenderTargetSize(1).mHeight, 1.0f / 128.0f);
    // This is the display's ratio, 1280 / 720, and does not follow target 1, which is now 256 x
    // 128.
    EXPECT_NEAR(mRender->GetAspectRatio(), 16.0f / 9.0f, 1e-5f);

    cFrustum frustum;
    frustum.mNear = 0.0f;
    frustum.mFar = 10.0f;
    ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, &frustum));
    // The key falls as depth grows, so nearer points have the larger key. At depth 0 it is at its
    // top, at the far distance just the base, and a point behind the near distance is held at the
    // near key.
    EXPECT_EQ(mRender->GetDepthSortKey(COORD3{0.0f, 0.0f, 0.0f}), 0x8000000u + 134217710u);
    EXPECT_EQ(mRender->GetDepthSortKey(COORD3{0.0f, 0.0f, 10.0f}), 0x8000000u);
    EXPECT_EQ(mRender->GetDepthSortKey(COORD3{0.0f, 0.0f, -5.0f}), 0x8000000u + 134217710u);
    // Depth runs from 0 at near to 1 at far, and x and y play no part here: (5 - 0) / (10 - 0) =
    // 0.5.
    EXPECT_EQ(mRender->GetViewDepth(COORD3{1.0f, 2.0f, 5.0f}), 0.5f);
}

// The device callback is a plain function, so its results and the texture it looks at are kept in
// globals.
std::vector<std::string> gResetOrder;
int32_t gResetTexture = -1;
void RecordTextureReset(void* data) {
    // Notes the texture's width at the moment the callback runs, or -1 if the texture is gone;
    // that reveals whether the resize came first.
    const tTexture* texture = static_cast<cSubmitRender*>(data)->GetTexture(gResetTexture);
    gResetOrder.push_back(std::to_string(texture ? texture->mHWTexture.mWidth : -1));
}

TEST_F(RenderTargetTest, ScreenRelativeTexturesFollowTheBackBufferBeforeTheTexturesAreMadeAgain) {
    const int32_t quarter = mRender->CreateRenderTarget(64, 64, 20, 0, 0, 0);
    const int32_t wide = mRender->CreateRenderTarget(64, 64, 20, 0, 0, 0);
    const int32_t untouched = mRender->CreateRenderTarget(64, 64, 20, 0, 0, 0);
    gResetTexture = quarter;
    // A divisor of 4 gives 1280 / 4 = 320 by 720 / 4 = 180; an aspect of 0 keeps the back buffer's
    // shape.
    mRender->RegisterScreenRelativeTexture(quarter, 4, 0.0f);
    // With an aspect given, the height is still 720 / 4 = 180, but the width follows from it: 180
    // * 1.5 = 270.
    mRender->RegisterScreenRelativeTexture(wide, 4, 1.5f);
    mRender->RegisterScreenRelativeTexture(untouched, 0, 0.0f);  // no divisor: refused
    gResetOrder.clear();
    mRender->RegisterDeviceCallback(RecordTextureReset, 1, mRender);
    // The device reports that it needs a reset, which makes the next CheckDevice carry one out and
    // run the callbacks.
    Device().ScriptCooperativeLevels({graphics::D3DERR_DEVICENOTRESET});
    mRender->CheckDevice();
    // A single entry means one callback run, and 320 rather than 64 means the new size was already
    // in place.
    EXPECT_EQ(gResetOrder, std::vector<std::string>{"320"});
    EXPECT_EQ(mRender->GetTexture(quarter)->mHWTexture.mHeight, 180);
    EXPECT_EQ(mRender->GetTexture(wide)->mHWTexture.mWidth, 270);
    EXPECT_EQ(mRender->GetTexture(wide)->mHWTexture.mHeight, 180);
    EXPECT_EQ(mRender->GetTexture(untouched)->mHWTexture.mWidth, 64);
    // Removed with the same function and data it was registered with, so the second reset does not
    // call it.
    mRender->UnregisterDeviceCallback(RecordTextureReset, mRender);
    mRender->UnregisterScreenRelativeTexture(quarter);
    // Registering the same texture again takes another slot each time, which is how the list is
    // filled.
    for (int32_t i = 0; i < NUM_SCREEN_RELATIVE_TEXTURES; ++i) mRender->RegisterScreenRelativeTexture(wide, 2, 0.0f);
    // Every slot taken: the quarter one is ignored now.
    mRender->RegisterScreenRelativeTexture(quarter, 4, 0.0f);
    Device().ScriptCooperativeLevels({graphics::D3DERR_DEVICENOTRESET});
    mRender->CheckDevice();
    EXPECT_EQ(mRender->GetTexture(quarter)->mHWTexture.mHeight, 180);
    // The later registrations with divisor 2 now decide the size: 720 / 2 = 360.
    EXPECT_EQ(mRender->GetTexture(wide)->mHWTexture.mHeight, 360);
}

TEST_F(RenderTargetTest, MirrorViewsAgeAndFramePairsStopAtTen) {
    // Room for two views, so a third has to displace one.
    InitMirrorViews(2);
    // Mirrors in front of the camera at the origin, facing it: each weighs the same.
    Target(2, 1, 1);
    // A current pass is needed before the projection is set, because the projection is stored in
    // the pass's layer.
    ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    mRender->SetCameraProjectionMatrix(MATRIX44{});
    // The three mirrors differ in their identifier alone, so their weights tie.
    const tSceneMirror a{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 3.0f, 1};
    const tSceneMirror b{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 3.0f, 2};
    const tSceneMirror c{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 3.0f, 3};
    float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_TRUE(mRender->AddMirrorView(&a, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&b, identity));
    EXPECT_FALSE(mRender->AddMirrorView(&c, identity));  // no heavier than the lightest
    EXPECT_EQ(mRender->CountMirrorViews(), 2);
    // Both views are now one step old.
    mRender->AgeMirrorViews();
    // The known identifier refreshes the existing view; it does not need a free place.
    EXPECT_TRUE(mRender->AddMirrorView(&b, identity));  // b again: age 0
    mRender->AgeMirrorViews();
    // The second step drops the view that was not added again, leaving b.
    EXPECT_EQ(mRender->CountMirrorViews(), 1);
    const tSceneMirror* found = nullptr;
    const float* matrix = nullptr;
    mRender->GetMirrorView(0, &found, &matrix);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mIdentifier, b.mIdentifier);
    // An index past the count sets both pointers to null, overwriting what the call above put
    // there.
    mRender->GetMirrorView(1, &found, &matrix);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(matrix, nullptr);

    const tSceneMirror d{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 3.0f, 4};
    MATRIX44 projection;  // a field of view of 90 degrees: 1 / tan 45 = 1
    mRender->SetCameraProjectionMatrix(projection);
    // With a scale of 1 the weight of 3 equals width times height over distance: 2 * 3 / 2.
    EXPECT_NEAR(mRender->GetMirrorWeight(d, identity, COORD3{0.0f, 0.0f, 2.0f}), 3.0f, 1e-5f);
    EXPECT_EQ(mRender->GetMirrorWeight(d, identity, COORD3{0.0f, 0.0f, 0.0f}), 0.0f);  // no distance
    projection.m[5] = 0.0f;
    // The setter copies the matrix into the layer, so the changed element has no effect until it
    // is set again.
    mRender->SetCameraProjectionMatrix(projection);
    EXPECT_EQ(mRender->GetMirrorWeight(d, identity, COORD3{0.0f, 0.0f, 2.0f}), 0.0f);

    // The keys 0 to 9 fill the list, each with 100 plus the key as its value.
    for (int32_t key = 0; key < MAX_FRAME_PAIRS; ++key) EXPECT_TRUE(mRender->AddFramePair(key, 100 + key));
    EXPECT_FALSE(mRender->AddFramePair(10, 110));
    mRender->EndFrame();
    // EndFrame hands the list over to the draw side, where key 9 finds 100 + 9 = 109. The refused
    // key 10 is not there.
    EXPECT_EQ(mRender->FindDrawFramePair(9), 109);
    EXPECT_EQ(mRender->FindDrawFramePair(10), -1);
    mRender->BeginFrame(0.016f);
    EXPECT_TRUE(mRender->AddFramePair(10, 110));  // the submit parity's list starts empty
}

// A mirror view keeps its own copy of the model's mirror record: the model (and its level) may go while
// the view is still current, and the mirror view's update then reads the view, not freed memory.
TEST_F(RenderTargetTest, AMirrorViewKeepsItsRecordWhenTheModelsRecordGoes) {
    InitMirrorViews(2);
    Target(2, 1, 1);
    ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    mRender->SetCameraProjectionMatrix(MATRIX44{});
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Held on the heap so that the record can really be freed while the view is in use.
    auto model = std::make_unique<tSceneMirror>(tSceneMirror{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 3.0f, 7});
    ASSERT_TRUE(mRender->AddMirrorView(model.get(), identity));
    // The level goes: its memory is taken over by something else, then freed.
    *model = tSceneMirror{{9.0f, 9.0f, 9.0f}, {1.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 99};
    // The record was overwritten before being freed, so a view that kept the pointer would show
    // the 9s even if freed memory still read as before.
    model.reset();
    // One step of ageing does not drop the view, so it has to outlast its model by a frame.
    mRender->AgeMirrorViews();
    ASSERT_EQ(mRender->CountMirrorViews(), 1);
    const tSceneMirror* found = nullptr;
    const float* matrix = nullptr;
    mRender->GetMirrorView(0, &found, &matrix);
    ASSERT_NE(found, nullptr);
    // These are the values from the time the view was added.
    EXPECT_EQ(found->mCentre, COORD3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(found->mNormal, COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(found->mWidth, 2.0f);
    EXPECT_EQ(found->mHeight, 3.0f);
    EXPECT_EQ(found->mIdentifier, 7u);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix[0], 1.0f);
}

// The draw thread binds the target's surfaces, clears what its flags ask, sets up each viewport and
// finally rebuilds the mip chain from level 0.
TEST_F(RenderTargetTest, TheDrawSideSetsUpClearsAndFinishesEachTarget) {
    // Three mip levels below level 0, which accounts for the three copies at the end.
    const int32_t texture = mRender->CreateRenderTarget(256, 256, 20, 3, 0, 0);
    Target(3, 2, 1);
    mRender->SetRenderTargetInfo(3, 0, texture);
    mRender->SetRenderTargetTexture(3, -1);
    mRender->SetRenderTargetOption(3, 0, 1);
    mRender->SetRenderTargetClear(3, true, true, COORD4{1.0f, 0.0f, 0.5f, 1.0f}, 0.75f);
    // This viewport asks for a depth clear without colour, unlike the clear of the whole target
    // above.
    mRender->SetViewport(3, 0, false, true, COORD4{});
    mRender->GetViewportInfo(3, 1)->mRect[0] = 0.5f;
    // The rectangle is written straight into the record, bypassing the setters, so both tables
    // have to be changed by hand.
    GetDrawRenderTargetInfo(3).mViewports[1].mRect[0] = 0.5f;
    Device().TakeCalls();
    mRender->EndFrame();
    const std::vector<graphics::tCall> calls =
        Calls({eCall::SetViewport, eCall::Clear, eCall::StretchRect, eCall::SetRenderTarget});
    // Unbinding around the target makes no viewport, clear or stretch calls.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].mCall, eCall::SetRenderTarget);
    EXPECT_NE(calls[0].mObject, 0u);
    EXPECT_EQ(calls[1].mCall, eCall::SetViewport);
    EXPECT_EQ(calls[1].mArguments[2], 256u);
    EXPECT_EQ(calls[2].mCall, eCall::Clear);
    // The clear of the whole target includes stencil along with depth, while the viewport's depth
    // clear further down does not.
    EXPECT_EQ(calls[2].mArguments[0],
              graphics::D3DCLEAR_TARGET | graphics::D3DCLEAR_ZBUFFER | graphics::D3DCLEAR_STENCIL);
    // Alpha, red, green and blue in that order: 1 gives FF, 0 gives 00, and 0.5 * 255 = 127.5 is
    // cut to 127, or 7F.
    EXPECT_EQ(calls[2].mArguments[1], 0xFFFF007Fu);
    EXPECT_EQ(calls[3].mCall, eCall::SetViewport);  // viewport 0: depth only
    EXPECT_EQ(calls[4].mCall, eCall::Clear);
    EXPECT_EQ(calls[4].mArguments[0], graphics::D3DCLEAR_ZBUFFER);
    EXPECT_EQ(calls[5].mCall, eCall::SetViewport);  // viewport 1: no flags, no clear
    // The left edge is at 0.5 * 256 = 128, leaving 128 up to the right edge.
    EXPECT_EQ(calls[5].mArguments[0], 128u);
    EXPECT_EQ(calls[5].mArguments[2], 128u);
    for (int32_t level = 1; level <= 3 && calls.size() > 6; ++level) {
        SCOPED_TRACE(level);
        // Levels 1 to 3 are calls 6 to 8, directly after the last viewport.
        const graphics::tCall& stretch = calls[static_cast<size_t>(5 + level)];
        ASSERT_EQ(stretch.mCall, eCall::StretchRect);
        EXPECT_EQ(stretch.mArguments[1], graphics::D3DTEXF_LINEAR);
    }
}

TEST_F(RenderTargetTest, AMultisampledTargetDrawsIntoItsOwnSurfaceAndIsResolvedIntoLevelZero) {
    const int32_t texture = mRender->CreateRenderTarget(64, 64, 20, 0, 0, 1);
    const std::vector<graphics::tCall> made = Calls({eCall::CreateRenderTargetSurface});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].mArguments[3], 2u);  // level 1: two samples
    const int32_t depth = mRender->CreateDepthStencilTarget(64, 64, 25, 0, 0, 1, "depth");
    // A multisampled depth target is a surface alone, with no texture behind it.
    EXPECT_EQ(mRender->GetTexture(depth)->mHWTexture.mDeviceTexture, 0u);
    EXPECT_NE(mRender->GetTexture(depth)->mHWTexture.mSurface, 0u);
    Target(6, 1, 1);
    mRender->SetRenderTargetInfo(6, 0, texture);
    mRender->SetRenderTargetTexture(6, depth);
    EXPECT_TRUE(mRender->GetRenderTargetInfo(6)->HasStencil());
    // Drops the creation calls, so the bind of the colour surface is the first call kept below.
    Device().TakeCalls();
    mRender->EndFrame();
    const std::vector<graphics::tCall> calls =
        Calls({eCall::SetRenderTarget, eCall::SetDepthStencilSurface, eCall::StretchRect});
    // Further binds may follow the resolve, so only a lower limit is set.
    ASSERT_GE(calls.size(), 3u);
    // Drawing goes to the multisampled surface, not to the texture that is read later.
    EXPECT_EQ(calls[0].mObject, made[0].mObject);
    EXPECT_EQ(calls[1].mObject, mRender->GetTexture(depth)->mHWTexture.mSurface);
    EXPECT_EQ(calls[2].mCall, eCall::StretchRect);
    EXPECT_EQ(calls[2].mObject, made[0].mObject);
    // The resolve copies from that same surface without a filter.
    EXPECT_EQ(calls[2].mArguments[1], graphics::D3DTEXF_NONE);
    // The release sets the handle it is given to -1, so it gets a copy and the original number can
    // still be looked up.
    int32_t handle = texture;
    EXPECT_EQ(mRender->ReleaseRenderTargetTexture(&handle), 0);  // the deferred release's result
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(mRender->GetTextureReleaseCount(), 1);
    EXPECT_NE(mRender->GetTexture(texture), nullptr);  // the draw thread may still draw into it
    // The end of the frame carries out the pending release, and the handle then finds nothing.
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetTexture(texture), nullptr);
    // The handle is already -1, and releasing it again just returns -1.
    EXPECT_EQ(mRender->ReleaseRenderTargetTexture(&handle), -1);
}

TEST_F(RenderTargetTest, ACameraViewMatrixIsTheRecordOfTheCurrentViewportWhateverTheLayerStackNames) {
    // Four layers per viewport, so the cameras 0 to 3 exist in each.
    Target(8, 2, 4);
    const MATRIX44 projection;
    for (int32_t viewport = 0; viewport < 2; ++viewport)
        for (int32_t camera = 0; camera < 4; ++camera)
            ASSERT_TRUE(mRender->SetCameraRecord(8, viewport, camera, projection,
                                                 MATRIX44::MakeTranslation(COORD3(float(viewport), float(camera), 0.0f))));
    // The layer stack's top names camera 3; camera 1 of viewport 1 is read all the same.
    ASSERT_TRUE(mRender->SetRenderPass(8, 1, 3, 0, 0, 0, nullptr, nullptr));
    const struct {
        int32_t mCamera;
        bool mExists;
    } cases[] = {{1, true}, {3, true}, {0, true}, {4, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCamera);
        const MATRIX44* view = mRender->GetCameraViewMatrix(c.mCamera);
        // The number of layers bounds the camera: 4 and -1 give null and not a spare matrix.
        ASSERT_EQ(view != nullptr, c.mExists);
        if (view != nullptr) {
            // The translation spells out where the record came from: x is the viewport and y the
            // camera.
            EXPECT_EQ(view->GetTranslation(), COORD3(1.0f, float(c.mCamera), 0.0f));
        }
    }
    // Without a camera number the layer stack's top decides, which is camera 3 here.
    EXPECT_EQ(mRender->GetViewMatrix()->GetTranslation(), COORD3(1.0f, 3.0f, 0.0f));
    // Read at the call: another current viewport gives its own record.
    mRender->SetCurrentRenderTarget(8, 0);
    ASSERT_NE(mRender->GetCameraViewMatrix(1), nullptr);
    // The same camera number now reads viewport 0, so x changes from 1 to 0. A pointer from an
    // earlier call must not be taken for the current viewport's record.
    EXPECT_EQ(mRender->GetCameraViewMatrix(1)->GetTranslation(), COORD3(0.0f, 1.0f, 0.0f));
}

}  // namespace
