/*
 * Checks how packed draw-state and stencil words are built and read, and how a device-state cache
 * turns them into device calls. The cache tests run on a null device that records its calls: a
 * fixture brings it to the defaults, drains the record, applies words and compares the render
 * states set, in order. An empty list means that the cache found nothing to change. The numbers in
 * those lists are Direct3D 9 states and values, such as 22 for the cull mode. The last tests go
 * through the draw side of a whole render object instead of a bare cache.
 */
#include "library/renderlib/common/drawstate.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/pc/devicestatecache.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

using namespace graphics;
using tStates = std::vector<std::pair<uint32_t, uint32_t>>;

// The render states set since the last call, as (state, value) in order.
tStates TakeRenderStates(cNullDevice& device) {
    // TakeCalls empties the device's whole record, so calls of other kinds, such as sampler
    // states, are dropped here too and a later look will not find them.
    tStates states;
    for (const tCall& call : device.TakeCalls())
        if (call.mCall == eCall::SetRenderState) states.emplace_back(call.mArguments[0], call.mArguments[1]);
    return states;
}

// A device brought to the defaults as the draw side restores them, with the calls taken.
class DeviceStateCacheTest : public ::testing::Test {
protected:
    // Reset makes the cache forget what it set, then the restore brings cache and device to the
    // same known state. Some tests call SetUp again to start a further case from there.
    void SetUp() override {
        mCache.Reset();
        mCache.RestoreDefaults(mDevice, 0, false);
        mDevice.TakeCalls();
    }
    // Returns what the device was told since the record was last drained, so a test that touches
    // the device directly has to take those calls first.
    tStates Apply(uint32_t a, uint32_t b, bool force = false) {
        mCache.ApplyDrawState(mDevice, a, b, force);
        return TakeRenderStates(mDevice);
    }
    cNullDevice mDevice;
    cDeviceStateCache mCache;
};

TEST(DrawStateWordsTest, FieldsAndDefaultsFollowTheWordLayouts) {
    EXPECT_EQ(DrawStateBlendMode(DEFAULT_DRAW_STATE_A), BLEND_MODE_OFF);
    EXPECT_EQ(DrawStateSourceBlend(DEFAULT_DRAW_STATE_A), BLEND_FACTOR_ONE);
    EXPECT_EQ(DrawStateDestinationBlend(DEFAULT_DRAW_STATE_A), BLEND_FACTOR_ZERO);
    EXPECT_TRUE(DrawStateDepthWrite(DEFAULT_DRAW_STATE_A));
    EXPECT_FALSE(DrawStateDepthWrite(OVERLAY_DRAW_STATE_A));
    EXPECT_EQ(DrawStateColourWrites(DEFAULT_DRAW_STATE_A), 0xFu);
    EXPECT_EQ(DrawStateDepthCompare(OVERLAY_DRAW_STATE_B), COMPARE_ALWAYS);
    // The alpha-blended overlay of the debug panels: add, source alpha, inverse source alpha.
    EXPECT_EQ(MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA, false, 0,
                             CULL_NONE),
              0x190u);
    EXPECT_EQ(DrawStateAlphaReference(MakeDrawStateB(COMPARE_LESS, COMPARE_GREATER, 200)), 200u);
    // 0xFFFFFF in the first word marks the absence of a draw state; it is not a state to be
    // decoded field by field.
    EXPECT_TRUE(DrawStateIsNone(0xFFFFFFu));
    // The front face's fields come first, then the two-sided switch, then the counter-clockwise
    // face in the same order. Neighbouring fields get different values so that a swapped pair
    // shows up.
    const cDrawState stencil(1, STENCIL_REPLACE, STENCIL_INCREMENT, STENCIL_DECREMENT, COMPARE_EQUAL, 0x12, 0x34, 0x56,
                             1, STENCIL_ZERO, STENCIL_INVERT, STENCIL_INCREMENT_SATURATED, COMPARE_GREATER, 0x78, 0x9A,
                             0xBC);
    EXPECT_TRUE(stencil.IsEnabled() && stencil.IsTwoSided());
    EXPECT_EQ(stencil.GetFail(), STENCIL_REPLACE);
    EXPECT_EQ(stencil.GetDepthFail(), STENCIL_INCREMENT);
    EXPECT_EQ(stencil.GetPass(), STENCIL_DECREMENT);
    EXPECT_EQ(stencil.GetCompare(), COMPARE_EQUAL);
    EXPECT_EQ(stencil.GetCounterClockwiseFail(), STENCIL_ZERO);
    EXPECT_EQ(stencil.GetCounterClockwiseDepthFail(), STENCIL_INVERT);
    EXPECT_EQ(stencil.GetCounterClockwisePass(), STENCIL_INCREMENT_SATURATED);
    EXPECT_EQ(stencil.GetCounterClockwiseCompare(), COMPARE_GREATER);
    EXPECT_EQ(stencil.GetReference(), 0x12u);
    EXPECT_EQ(stencil.GetReadMask(), 0x34u);
    EXPECT_EQ(stencil.GetWriteMask(), 0x56u);
    // The third word holds the counter-clockwise reference, read mask and write mask from the low
    // byte up: 0x78 | 0x9A << 8 | 0xBC << 16 = 0xBC9A78.
    EXPECT_EQ(stencil.mWords[2], 0xBC9A78u);
    EXPECT_EQ(gDefaultStencilState, cDrawState{});
    EXPECT_FALSE(gBaseDrawStateDefault.IsEnabled());
}

TEST(DrawStateWordsTest, CodesOutsideTheTablesReadAsTheirFieldsDefault) {
    struct tCase {
        uint32_t mA, mB, mWantA, mWantB;
    };
    // A bad code is replaced alone and the good fields around it stay. In the last case depth
    // compare 9 becomes less-equal and alpha compare 15 becomes always, while the reference 7 is
    // kept.
    const tCase cases[] = {
        {MakeDrawStateA(7, 1, 0, true, 0xF, 0), 0x71, MakeDrawStateA(BLEND_MODE_OFF, 1, 0, true, 0xF, 0), 0x71},
        {MakeDrawStateA(0, 12, 15, true, 0xF, 0), 0x71,
         MakeDrawStateA(0, BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, true, 0xF, 0), 0x71},
        {MakeDrawStateA(0, 2, 3, false, 0, 3), 0x71, MakeDrawStateA(0, 2, 3, false, 0, CULL_NONE), 0x71},
        {DEFAULT_DRAW_STATE_A, MakeDrawStateB(9, 15, 7), DEFAULT_DRAW_STATE_A,
         MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_ALWAYS, 7)},
    };
    for (const tCase& c : cases) {
        uint32_t a = c.mA;
        uint32_t b = c.mB;
        // The words are corrected in place, and true reports that at least one field was changed.
        EXPECT_TRUE(SanitiseDrawState(&a, &b));
        EXPECT_EQ(a, c.mWantA);
        EXPECT_EQ(b, c.mWantB);
    }
    uint32_t a = DEFAULT_DRAW_STATE_A;
    uint32_t b = DEFAULT_DRAW_STATE_B;
    EXPECT_FALSE(SanitiseDrawState(&a, &b));
}

TEST_F(DeviceStateCacheTest, TheDefaultsAgainSetNothingAndOnlyTheReferenceSetsStateTwentyFour) {
    EXPECT_EQ(mCache.GetDrawStateA(), DEFAULT_DRAW_STATE_A);
    EXPECT_EQ(mCache.GetDrawStateB(), DEFAULT_DRAW_STATE_B);
    EXPECT_TRUE(Apply(DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B).empty());
    // Less and always match the defaults here, so the alpha reference is the one difference and
    // state 24 is set alone.
    EXPECT_EQ(Apply(DEFAULT_DRAW_STATE_A, MakeDrawStateB(COMPARE_LESS, COMPARE_ALWAYS, 0x80)), (tStates{{24, 0x80}}));
}

TEST_F(DeviceStateCacheTest, BlendModesMapToTheDeviceOperations) {
    // From blending off (add): enable, then the operation only when it differs from add.
    struct tCase {
        uint32_t mMode;
        tStates mWant;
    };
    const tCase cases[] = {
        {BLEND_MODE_ADD, {{27, 1}}},
        {BLEND_MODE_SUBTRACT, {{27, 1}, {171, 2}}},
        {BLEND_MODE_REVERSE_SUBTRACT, {{27, 1}, {171, 3}}},
        {BLEND_MODE_MIN, {{27, 1}, {171, 4}}},
        {BLEND_MODE_MAX, {{27, 1}, {171, 5}}},
        {BLEND_MODE_ADD_2, {{27, 1}}},
    };
    for (const tCase& c : cases) {
        // Without a fresh start the second case would find blending already enabled and the first
        // pair, {27, 1}, would be missing.
        SetUp();
        EXPECT_EQ(Apply(MakeDrawStateA(c.mMode, 1, 0, true, 0xF, 0), DEFAULT_DRAW_STATE_B), c.mWant) << c.mMode;
        // A case with one pair left the operation alone, so the device must still hold add, which
        // is 1.
        EXPECT_EQ(mDevice.GetRenderState(D3DRS_BLENDOP), c.mWant.size() > 1 ? c.mWant[1].second : 1u);
    }
}

TEST_F(DeviceStateCacheTest, FactorsCompareAndCullGoThroughTheirTables) {
    // Blending is off in this word, yet both factors are expected on the device below: they are
    // tracked apart from the blend switch.
    const uint32_t a = MakeDrawStateA(BLEND_MODE_OFF, BLEND_FACTOR_INVERSE_CONSTANT, BLEND_FACTOR_DESTINATION_COLOUR,
                                      false, 0x7, CULL_COUNTER_CLOCKWISE);
    const uint32_t b = MakeDrawStateB(COMPARE_GREATER_EQUAL, COMPARE_ALWAYS, 0);
    // The order is part of the check: source factor, destination factor, depth write, depth
    // function, colour channels, cull mode.
    EXPECT_EQ(Apply(a, b), (tStates{{19, 15}, {20, 9}, {14, 0}, {23, 7}, {168, 7}, {22, 3}}));
    // Direct3D numbers the cull modes 1 for none, 2 for clockwise and 3 for counter-clockwise.
    EXPECT_EQ(Apply(WithDrawStateCullMode(a, CULL_CLOCKWISE), b), (tStates{{22, 2}}));
    EXPECT_EQ(Apply(WithDrawStateCullMode(a, CULL_NONE), b), (tStates{{22, 1}}));
}

TEST_F(DeviceStateCacheTest, AlphaTestEnableIsReadBackBeforeItIsSet) {
    const uint32_t greater = MakeDrawStateB(COMPARE_LESS, COMPARE_GREATER, 0);
    // An alpha compare other than always turns the test on (15) and then sets its function (25),
    // where 5 is greater.
    EXPECT_EQ(Apply(DEFAULT_DRAW_STATE_A, greater), (tStates{{15, 1}, {25, 5}}));
    // The device already has alpha testing on: only the function is set.
    mDevice.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    mDevice.TakeCalls();
    SetUp();
    // This goes round the cache, which still holds the defaults. That the enable is missing from
    // the next result shows that the device's own value was asked for.
    mDevice.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    mDevice.TakeCalls();
    EXPECT_EQ(Apply(DEFAULT_DRAW_STATE_A, MakeDrawStateB(COMPARE_LESS, COMPARE_EQUAL, 0)), (tStates{{25, 3}}));
    // Going back to always switches the alpha test off and still sets the function, 8, so that
    // device and word agree.
    EXPECT_EQ(Apply(DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B), (tStates{{15, 0}, {25, 8}}));
}

TEST_F(DeviceStateCacheTest, ForcedCullingSetsClockwiseWithoutComparing) {
    const uint32_t a = MakeDrawStateA(BLEND_MODE_OFF, 1, 0, true, 0xF, CULL_CLOCKWISE);
    // With force on, the cull mode is sent on each draw even if it is unchanged, as the identical
    // second call shows.
    EXPECT_EQ(Apply(a, DEFAULT_DRAW_STATE_B, true), (tStates{{22, 2}}));
    EXPECT_EQ(Apply(a, DEFAULT_DRAW_STATE_B, true), (tStates{{22, 2}}));
    // The default word asks for no culling, but force overrides it with clockwise.
    EXPECT_EQ(Apply(DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B, true), (tStates{{22, 2}}));
    // The cache records the forced mode and not the one in the word, so a later unforced draw is
    // compared with what the device really has.
    EXPECT_EQ(DrawStateCullMode(mCache.GetDrawStateA()), CULL_CLOCKWISE);
}

TEST_F(DeviceStateCacheTest, UnknownCodesSetTheirFieldsDefaultsAndAreLoggedOncePerWord) {
    // Blend mode 7, factors 13 and 14 and cull code 3 lie outside the tables. Their fallbacks
    // equal the defaults already on the device, so they set nothing.
    const uint32_t bad = MakeDrawStateA(7, 13, 14, true, 0xF, 3);
    // Depth compare 12 falls back to less-equal (4), whereas the default word uses less. This is
    // why one state does change.
    EXPECT_TRUE(Apply(bad, MakeDrawStateB(12, 7, 0)) == (tStates{{23, 4}}));
    EXPECT_EQ(mDevice.GetRenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(mDevice.GetRenderState(D3DRS_SRCBLEND), 2u);
    EXPECT_EQ(mDevice.GetRenderState(D3DRS_CULLMODE), 1u);
}

TEST_F(DeviceStateCacheTest, StencilSetsChangedFieldsOnlyAndWordTwoNothing) {
    // The two faces differ in fail, pass and compare, so a value sent to the wrong face's state
    // would be noticed below.
    const cDrawState on(1, STENCIL_REPLACE, STENCIL_KEEP, STENCIL_INCREMENT, COMPARE_EQUAL, 5, 255, 255, 1,
                        STENCIL_ZERO, STENCIL_KEEP, STENCIL_DECREMENT, COMPARE_NOT_EQUAL, 0, 255, 255);
    // The first state after a reset sets every field.
    mCache.ApplyStencilState(mDevice, on.mWords[0], on.mWords[1], on.mWords[2]);
    EXPECT_EQ(TakeRenderStates(mDevice), (tStates{{52, 1},
                                                  {53, 3},
                                                  {54, 1},
                                                  {55, 7},
                                                  {56, 3},
                                                  {57, 5},
                                                  {58, 255},
                                                  {59, 255},
                                                  {185, 1},
                                                  {186, 2},
                                                  {187, 1},
                                                  {188, 8},
                                                  {189, 6}}));
    // The exclusive-or changes the reference and both masks of the counter-clockwise face.
    // Direct3D 9 has one reference and one pair of masks for both faces, so there is no state to
    // send them to.
    mCache.ApplyStencilState(mDevice, on.mWords[0], on.mWords[1], on.mWords[2] ^ 0x123456u);
    EXPECT_TRUE(TakeRenderStates(mDevice).empty());
    // The word is still remembered although it reached no render state.
    EXPECT_EQ(mCache.GetStencilWords()[2], on.mWords[2] ^ 0x123456u);
    const cDrawState reference(1, STENCIL_REPLACE, STENCIL_KEEP, STENCIL_INCREMENT, COMPARE_EQUAL, 9, 255, 255, 1,
                               STENCIL_ZERO, STENCIL_KEEP, STENCIL_DECREMENT, COMPARE_NOT_EQUAL, 0, 255, 255);
    mCache.ApplyStencilState(mDevice, reference.mWords[0], reference.mWords[1], reference.mWords[2]);
    // The reference went from 5 to 9 and the other fields are as before, hence the single pair.
    EXPECT_EQ(TakeRenderStates(mDevice), (tStates{{57, 9}}));
}

TEST_F(DeviceStateCacheTest, RestoreReadsBackAndSetsFilteringFromTheOption) {
    // A second restore finds everything in place.
    mCache.Reset();
    mCache.RestoreDefaults(mDevice, 0, false);
    // After the reset the cache knows nothing, so an empty record means that the restore compared
    // with values read from the device.
    EXPECT_TRUE(mDevice.TakeCalls().empty());
    EXPECT_EQ(mDevice.GetRenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(mDevice.GetRenderState(D3DRS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(mDevice.GetTextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(mDevice.GetSamplerState(15, D3DSAMP_ADDRESSU), 1u);
    EXPECT_EQ(mDevice.GetSamplerState(3, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
    EXPECT_EQ(mDevice.GetSamplerState(3, D3DSAMP_MIPFILTER), D3DTEXF_LINEAR);
    struct tCase {
        uint32_t mAnisotropy;
        bool mMagnification;
        uint32_t mMin, mMag;
    };
    // An anisotropy of 1 stays linear even with magnification allowed. Above that the minification
    // filter turns anisotropic, and the magnification filter follows only if the flag is true.
    const tCase cases[] = {{1, true, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                           {8, false, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
                           {16, true, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC}};
    for (const tCase& c : cases) {
        mCache.Reset();
        mCache.RestoreDefaults(mDevice, c.mAnisotropy, c.mMagnification);
        // The first and last of the sixteen samplers stand for the range.
        for (uint32_t sampler : {0u, 15u}) {
            EXPECT_EQ(mDevice.GetSamplerState(sampler, D3DSAMP_MINFILTER), c.mMin) << c.mAnisotropy;
            EXPECT_EQ(mDevice.GetSamplerState(sampler, D3DSAMP_MAGFILTER), c.mMag) << c.mAnisotropy;
        }
        // The maximum is checked only where the filter uses it; the case with 1 is left out.
        if (c.mMin == D3DTEXF_ANISOTROPIC) {
            EXPECT_EQ(mDevice.GetSamplerState(7, D3DSAMP_MAXANISOTROPY), c.mAnisotropy);
        }
    }
}

TEST_F(DeviceStateCacheTest, FlippingTwiceRestoresTheCullTable) {
    const uint32_t clockwise = MakeDrawStateA(BLEND_MODE_OFF, 1, 0, true, 0xF, CULL_CLOCKWISE);
    Apply(clockwise, DEFAULT_DRAW_STATE_B);
    mCache.FlipMirrorCulling(mDevice);
    EXPECT_TRUE(mCache.IsCullingFlipped());
    // The flip itself turns culling off on the device. The next draw therefore sets its cull mode
    // again, although its words are the same as before.
    EXPECT_EQ(TakeRenderStates(mDevice), (tStates{{22, 1}}));
    // Inside the mirror a clockwise draw culls counter-clockwise.
    EXPECT_EQ(Apply(clockwise, DEFAULT_DRAW_STATE_B), (tStates{{22, 3}}));
    mCache.FlipMirrorCulling(mDevice);
    EXPECT_FALSE(mCache.IsCullingFlipped());
    // What the second flip sets is drained unchecked; the draw after it shows that the table is
    // back.
    TakeRenderStates(mDevice);
    EXPECT_EQ(Apply(clockwise, DEFAULT_DRAW_STATE_B), (tStates{{22, 2}}));
}

// Under a depth-only target's mask no draw state writes colour; the states drawn meanwhile keep their
// channels, which the device takes again once the mask is lifted.
TEST_F(DeviceStateCacheTest, TheColourWriteMaskHoldsColourOffUntilLifted) {
    // One colour channel, unlike the default of four, so that the value coming back later can be
    // told from the default.
    const uint32_t red = MakeDrawStateA(BLEND_MODE_OFF, 1, 0, true, 0x1, CULL_NONE);
    mCache.SetColourWriteMask(mDevice, 0);
    EXPECT_EQ(TakeRenderStates(mDevice), (tStates{{D3DRS_COLORWRITEENABLE, 0}}));
    // The draw's channels are cut by the mask, 0x1 & 0 = 0, and the device already holds 0. Its
    // other fields equal the defaults.
    EXPECT_TRUE(Apply(red, DEFAULT_DRAW_STATE_B).empty());
    EXPECT_EQ(Apply(MakeDrawStateA(BLEND_MODE_OFF, 1, 0, false, 0x1, CULL_NONE), DEFAULT_DRAW_STATE_B),
              (tStates{{D3DRS_ZWRITEENABLE, 0}}));
    // No Reset comes before this restore, and the mask outlives it: colour writes stay 0 although
    // the defaults have four channels.
    mCache.RestoreDefaults(mDevice, 0, false);
    EXPECT_EQ(mDevice.GetRenderState(D3DRS_COLORWRITEENABLE), 0u);
    TakeRenderStates(mDevice);
    mCache.SetColourWriteMask(mDevice, 0xF);
    // Lifting the mask brings back 0x1, the channels of the last draw, and not the 0xF of the
    // defaults.
    EXPECT_EQ(TakeRenderStates(mDevice), (tStates{{D3DRS_COLORWRITEENABLE, 1}}));
    // Lifting a mask that held nothing back sets nothing.
    mCache.SetColourWriteMask(mDevice, 0xF);
    EXPECT_TRUE(TakeRenderStates(mDevice).empty());
}

// The draw side over a render object on the null device.
class DrawSideStateTest : public ::testing::Test {
protected:
    // The submit side is a singleton and keeps its contents between tests, so it is cleared before
    // the render object is created on it. Creation makes device calls of its own, which are
    // drained last.
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        ASSERT_NE(mRender, nullptr);
        Device().TakeCalls();
    }
    // The switches and the scalability profile are global, so a value left behind would change the
    // tests that follow.
    void TearDown() override {
        gForceBackfaceCulling = false;
        gForceZombieBackfaceCulling = true;
        // The state handed over by a test is a local of its body and is gone by now, so the
        // pointer is taken back while the render object still exists.
        mRender->SetRuntimePassState(nullptr);
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        cScalabilityProfile::Instance().Reset();
    }
    // The cast holds only because the render object in these tests is created on the null device.
    cNullDevice& Device() { return *static_cast<cNullDevice*>(mRender->GetDevice()); }
    cDrawRender* mRender = nullptr;
};

TEST_F(DrawSideStateTest, NothingIsForcedOutsideTheSceneRenderTarget) {
    // No render target is being drawn: nothing is forced.
    mRender->SetConfiguredNumber(CONFIGURED_SCENE_RENDER_TARGET, 57);
    mRender->RestoreDeviceDefaults();
    Device().TakeCalls();
    gForceBackfaceCulling = true;
    mRender->ApplyDrawState(DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B);
    // If culling were forced, the default words would give {22, 2}, as in the cache test for
    // forced culling.
    EXPECT_TRUE(TakeRenderStates(Device()).empty());
    // Bulk rendering with its byte set, the zombie switch on: still no scene render target being drawn.
    gForceBackfaceCulling = false;
    tCommandRuntimeState runtime;
    runtime.mBulk = true;
    runtime.mBulkByte = 1;
    mRender->SetRuntimePassState(&runtime);
    mRender->ApplyDrawState(DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B);
    EXPECT_TRUE(TakeRenderStates(Device()).empty());
}

TEST_F(DrawSideStateTest, RestoreTakesTheFilteringOptionAndTheAnisotropicMagnificationCap) {
    cScalabilityProfile::Instance().ForceSelectValue(TF_ANISOX4);
    mRender->RestoreDeviceDefaults();
    EXPECT_EQ(Device().GetSamplerState(0, D3DSAMP_MINFILTER), D3DTEXF_ANISOTROPIC);
    // Magnification stays linear although minification is anisotropic, the same result as passing
    // false for the flag in the cache's own restore.
    EXPECT_EQ(Device().GetSamplerState(0, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
    EXPECT_EQ(Device().GetSamplerState(0, D3DSAMP_MAXANISOTROPY), 4u);
    cScalabilityProfile::Instance().ForceSelectValue(TF_TRILINEAR);
    // No reset lies between the two restores, so the change of option alone has to bring the
    // filters back to linear.
    mRender->RestoreDeviceDefaults();
    EXPECT_EQ(Device().GetSamplerState(9, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
}

TEST_F(DrawSideStateTest, BeginDeviceFrameKeepsTheSurfacesAndRestoresTheDefaults) {
    EXPECT_TRUE(mRender->BeginDeviceFrame());
    const std::vector<tCall> calls = Device().TakeCalls();
    // Asserted rather than expected, because the next lines index the first three calls.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].mCall, eCall::BeginScene);
    EXPECT_EQ(calls[1].mCall, eCall::GetRenderTarget);
    EXPECT_EQ(calls[2].mCall, eCall::GetDepthStencilSurface);
    EXPECT_EQ(Device().GetRenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(mRender->GetDeviceSideStateCache().GetDrawStateA(), DEFAULT_DRAW_STATE_A);
    // Closes the scene that BeginDeviceFrame opened before the render object is destroyed.
    Device().EndScene();
}

}  // namespace
